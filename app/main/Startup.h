// The program's main block: options, the start-up steps in order, the event loop.
#pragma once

namespace kestrum {

// Returns the process exit status.
int RunKestrum(int argc, char** argv);

}  // namespace kestrum
