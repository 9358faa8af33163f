#pragma once
// A ui header: core may not include it.
