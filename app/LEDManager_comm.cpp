// LEDManager: communication members whose protocol is not written yet; they change state
// and send nothing.
#include "app/LEDManager.h"

#include <QTimer>

void LEDManager::fnAutoSend() {}
void LEDManager::generateComplete(bool) {}
