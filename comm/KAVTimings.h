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
    int directSendWaitMs = 10000; // a direct send's connection and its checks wait at least this long
    int reconnectAfterMs = 30000; // a direct transfer connects again after this long
    int downloadConnectMs = 5000; // TCP connect to the resource download server
    int downloadAnswerMs = 30000; // the download server's next bytes while a request is out
    int cloudAnswerMs = 30000;    // the cloud server's answer to a request, after its last byte went
    int smsAnswerMs = 30000;      // the SMS service's answer to a verification-code request

    // The longest each exchange with a controller may take, from the start of its work: the
    // sum of its steps' own waits. A step is a request written and answered (writeMs +
    // replyMs) unless said otherwise.
    int stepMs() const { return writeMs + replyMs; }
    // A frame on the local network: its connection, the frame, its answer (steps frames).
    int lanExchangeMs(int steps = 1) const { return connectMs + steps * stepMs(); }
    // A direct login offering passwords: a probe, then for each password a fresh connection,
    // a challenge and its answer.
    int directLoginMs(int passwords, int waitMs = -1) const;
    // A direct exchange: tries connections (each attempts connectMs, with pauses), its login,
    // steps requests, and its graceful close.
    int directExchangeMs(int passwords, int steps, int tries = 1) const;
    // A program read back: the connection, the two read-mode checks, a second login on the
    // hotspot (direct), the block located, its head, its pieces, and read mode closed.
    int readBackMs(bool direct, int passwords) const;
    // A block read from memory on an open connection: read mode, where it lies, its head,
    // its pieces for at most blockLimitMs and one last piece, read mode closed.
    int blockReadMs() const;
    // A transfer on the local network up to the controller's first answer; every answer
    // gives it transferReplyMs again.
    int lanTransferMs(bool upgrade) const;
    // A direct transfer on an open connection up to the controller's first answer to its
    // header (after a new login when the connection is old).
    int directTransferMs(int passwords) const;
    // A direct send up to the generation of its data: the pause asked for, the login, the
    // checks of the stored parameters and the phone messages.
    int directSendMs(int passwords, int delaySeconds) const;

    static KAVTimings current();
    static void set(const KAVTimings &t);
    static void reset();
};
