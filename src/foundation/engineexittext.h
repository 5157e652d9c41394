#pragma once

#include <QString>

namespace qv {

// What the backup engine's exit code means ("Task not found", ...). Only the low byte
// counts; codes the engine does not define give "Unexpected error".
QString EngineExitText(int exitCode);

} // namespace qv
