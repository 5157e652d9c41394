#pragma once

// A dialog layer for tests: records every question and answers from a script.
#include "foundation/dialoglayer.h"

#include <QList>
#include <QStringList>

namespace qvtest {

class FakeDialogLayer : public qv::DialogLayer {
public:
    struct Question {
        QString title;
        QString text;
    };

    FakeDialogLayer() { m_previous = qv::SetDialogs(this); }
    ~FakeDialogLayer() override { qv::SetDialogs(m_previous); }

    // Answers given in order; when they run out, the default is taken.
    QList<Result> messageAnswers;
    QList<int> selectAnswers;
    // Folders the folder dialog returns in order (an empty text cancels); when they run out, cancel.
    QStringList folderAnswers;
    QList<FolderRequest> folderRequests;
    bool selectChecked = false;
    QList<Question> asked;

    Result message(Kind, const QString &title, const QString &text, Buttons, Result defaultResult) override
    {
        asked.append({title, text});
        return messageAnswers.isEmpty() ? defaultResult : messageAnswers.takeFirst();
    }
    int select(const QString &title, const QString &text, const QStringList &, int defaultButton,
               const QString &, bool *checked) override
    {
        asked.append({title, text});
        if (checked)
            *checked = selectChecked;
        return selectAnswers.isEmpty() ? defaultButton : selectAnswers.takeFirst();
    }

    QString selectFolder(const FolderRequest &request) override
    {
        asked.append({request.title, request.initialFolder});
        folderRequests.append(request);
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }

private:
    qv::DialogLayer *m_previous = nullptr;
};

} // namespace qvtest
