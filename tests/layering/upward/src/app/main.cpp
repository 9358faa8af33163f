// A build's id spelled outside src/builds/, planted so the check is seen to catch it.
constexpr unsigned kKnownBuild = 0x6af783d4;
