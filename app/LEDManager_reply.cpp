/*
 * Checks whether a reply frame accepts a command by passing both to KAVCommand::replyAccepted.
 */
#include "app/LEDManager.h"

bool LEDManager::checkReplyFrame(const QByteArray &reply, int command)
{
    return KAVCommand::replyAccepted(reply, command);
}
