#pragma once

class KAVScreen;

// Small integers that name live screens in preview ids, so that an id never carries an
// object address. A handle stays with its screen until the screen is destroyed.
namespace KAVScreenHandles {
int handleOf(KAVScreen *screen);
// The live screen with that handle, or null.
KAVScreen *screenOf(int handle);
} // namespace KAVScreenHandles
