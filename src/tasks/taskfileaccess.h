#pragma once

#include <QString>

// Task files may hold passwords: they are readable by their owner only (0600), and a task
// folder created for them is private too (0700).
//
// Makes sure `fileName` can be written privately: creates its folder (0700 for the folder it
// creates) and the file empty with mode 0600, or takes group and other access away from an
// existing file, so that the atomic save that follows keeps that mode. False with a message in
// `error` (file name and reason) when that fails.
bool PrepareTaskFile(const QString &fileName, QString *error);
