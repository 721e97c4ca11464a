#pragma once

namespace zantu {

// The program: builds the window, runs setup, hands the main thread to the event loop and, when it
// ends, stops every thread before the application state goes away. Answers the exit code.
int run(int argc, char** argv);

}  // namespace zantu
