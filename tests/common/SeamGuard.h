#pragma once

// The one place that knows every seam a test may switch on. A fixture's
// cleanup calls switchSeamsOff(), so that no queued answer, handler or
// recorder, and no wait for a modal window, outlives the test function that
// set it. Tests that use it link lodrin_test_seams.

namespace lodrin::test {

void switchSeamsOff();

} // namespace lodrin::test
