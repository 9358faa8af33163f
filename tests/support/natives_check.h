#pragma once
// Owns the check every test executable ends each test with: the test called no native the simulated
// game doesn't know and none with a wrong word count. A test that pushes wrong word shapes on
// purpose, because the natives layer is what it tests, says so itself from its body; what it allows
// lasts until its end. Main thread.

namespace natives_check {

// The running test pushes word shapes of its own through known natives.
void allowOwnShapes();

}  // namespace natives_check
