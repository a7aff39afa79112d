#include "Library.h"
#include "ProgramFolder.h"

#include <QFile>

#include <dlfcn.h>

Library::Library(QString absolutePath)
    : m_path(std::move(absolutePath))
{
}

Library::~Library()
{
    unload();
}

QString Library::inProgramFolder(const QString &fileName)
{
    return programFile(fileName);
}

bool Library::load()
{
    if (m_handle)
        return true;
    if (!m_path.startsWith(u'/')) {
        m_error = QStringLiteral("not an absolute path: %1").arg(m_path);
        return false;
    }
    dlerror();
    m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *err = dlerror();
        m_error = err ? QString::fromLocal8Bit(err) : QStringLiteral("cannot load %1").arg(m_path);
        return false;
    }
    m_error.clear();
    return true;
}

void Library::unload()
{
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}

void *Library::resolve(const char *exportName)
{
    if (!m_handle)
        return nullptr;
    dlerror();
    void *address = dlsym(m_handle, exportName);
    if (!address) {
        const char *err = dlerror();
        m_error = err ? QString::fromLocal8Bit(err) : QString();
    }
    return address;
}
