// A module that decides its binding on its own, planted so the check is seen to catch it.
#include <string>

enum class Decision {
    Unchecked,
    Yes,
    No,
};
// A plain enum of other things is no verdict.
enum Units { kDegrees = 1, kRadians = 2 };
