#pragma once

#include "fileoperations.h"

#include <QList>

namespace qv {

// File operations for tests: records each call and answers `result` (0 by
// default) without touching any file. Installs itself while it lives.
class FakeFileOperations : public FileOperations {
public:
    struct Call {
        QString operation; // "move", "copy", "delete", "trash"
        QString source;
        QString destination;
    };

    FakeFileOperations() { m_previous = SetFileOps(this); }
    ~FakeFileOperations() override { SetFileOps(m_previous); }

    int result = 0;
    QList<Call> calls;

    int move(const QString &source, const QString &destination, QString *message) override
    {
        return record(QStringLiteral("move"), source, destination, message);
    }
    int copy(const QString &source, const QString &destination, QString *message) override
    {
        return record(QStringLiteral("copy"), source, destination, message);
    }
    int remove(const QString &path, bool toTrash, QString *message) override
    {
        return record(toTrash ? QStringLiteral("trash") : QStringLiteral("delete"), path, QString(), message);
    }

private:
    int record(const QString &operation, const QString &source, const QString &destination, QString *message)
    {
        calls.append({operation, source, destination});
        if (result != 0 && message)
            *message = QStringLiteral("fake failure");
        return result;
    }

    FileOperations *m_previous = nullptr;
};

} // namespace qv
