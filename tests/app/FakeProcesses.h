#pragma once
// A process source for tests: a list of made-up processes that go away
// when asked, unless marked as stubborn. Real processes are never touched.

#include "ProcessViewer.h"

#include <QList>
#include <QSet>

class FakeProcesses final : public ProcessSource
{
public:
    static constexpr uint kOurUid = 1000;
    static constexpr uint kOtherUid = 1001;

    FakeProcesses() { processViewer().setSource(this); }
    ~FakeProcesses() override { processViewer().setSource(nullptr); }

    void add(const QString &exeFile, qint64 pid, uint uid = kOurUid) { running.append({exeFile, pid, uid}); }

    QList<ProcessEntry> processes() override { return running; }
    uint currentUid() const override { return kOurUid; }
    bool terminate(qint64 pid) override
    {
        signalled.append(pid);
        if (!stubborn.contains(pid))
            running.removeIf([pid](const ProcessEntry &e) { return e.processId == pid; });
        return true;
    }

    QList<ProcessEntry> running;
    QSet<qint64> stubborn;  // processes that ignore the request to end
    QList<qint64> signalled;
};
