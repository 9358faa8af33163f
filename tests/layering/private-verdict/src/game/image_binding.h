// The binding module's own record of the state: the check lets it.
#pragma once

enum class State { Untried, Bound, Off };
