#pragma once

#include "filecopier.h"

// Copies through the suite's copy engine (plain, gz or zip with times and attributes).
class EngineCopier : public FileCopier {
public:
    int Copy(const QString &source, const QString &dest, quint16 options, QString *sysMsg) override;
    QString ErrorText(int code) const override;
};
