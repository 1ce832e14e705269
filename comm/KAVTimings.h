#pragma once

// Every wait of the controller protocol in one place, in milliseconds. The values are the
// protocol's own; tests shorten them through set() before they start a conversation.
struct KAVTimings
{
    int connectMs = 3000;       // TCP connect to a controller
    int writeMs = 3000;         // bytes written
    int replyMs = 3000;         // a reply to arrive
    int pollMs = 10000;         // query of the controllers added by address
    int onlineCheckMs = 3000;   // announcement and off-line check
    int searchTickMs = 1000;    // one search cycle
    int serverIdleCheckMs = 3000; // the TCP server's idle rule
    int retryPauseMs = 500;     // between direct connection attempts, and after a block read
    int blockLimitMs = 15000;   // a whole block read from controller memory
    int pieceWaitMs = 10000;    // one piece of that block
    int transferReplyMs = 120000; // a LAN transfer's next reply
    int headerReplyMs = 40000;    // a direct transfer's first reply
    int pieceWriteMs = 10000;     // one pushed piece written
    int pullPieceWriteMs = 5000;  // one pulled piece written
    int finalReplyMs = 30000;     // a direct transfer's final reply, or its next request
    int reconnectAfterMs = 30000; // a direct transfer connects again after this long
    int downloadConnectMs = 5000; // TCP connect to the resource download server
    int downloadStallMs = 30000;  // the download server's next byte, while an answer is awaited
    int cloudAnswerMs = 30000;    // the cloud server's answer to a request, after its last byte went
    int smsAnswerMs = 30000;      // the SMS service's answer to a verification-code request

    static KAVTimings current();
    static void set(const KAVTimings &t);
    static void reset();
};
