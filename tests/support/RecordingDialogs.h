#pragma once
// Test stand-ins for the dialog and beep seams: they record every box and
// beep, answer from a script, and never block.

#include "Dialogs.h"

#include <QList>
#include <QStringList>

class RecordingDialogs final : public Dialogs
{
public:
    RecordingDialogs() { setDialogs(this); }
    ~RecordingDialogs() override { setDialogs(nullptr); }

    MessageAnswer show(const MessageSpec &spec) override
    {
        shown.append(spec);
        if (spec.buttons == MessageButtons::Ok)
            return MessageAnswer::Ok;
        return answers.isEmpty() ? MessageAnswer::No : answers.takeFirst();
    }

    QStringList texts() const
    {
        QStringList result;
        for (const MessageSpec &s : shown)
            result << s.text;
        return result;
    }

    QList<MessageSpec> shown;
    QList<MessageAnswer> answers; // for yes/no boxes, in order; No when empty
};

class RecordingBeeper final : public Beeper
{
public:
    RecordingBeeper() { setBeeper(this); }
    ~RecordingBeeper() override { setBeeper(nullptr); }
    void beep(int frequencyHz, int durationMs) override { beeps.append({frequencyHz, durationMs}); }
    QList<QPair<int, int>> beeps;
};
