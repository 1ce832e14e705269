/* How long a window's thread keeps the operator waiting: sends _NET_WM_PING to an X window
 * every few milliseconds and logs each answer. The client that owns the window answers on its
 * event thread (the GUI thread of a Qt program), so a late answer is a thread held up.
 *
 *     pingprobe WINDOW-ID LOG-FILE [INTERVAL-MS]
 *
 * WINDOW-ID in decimal or 0x… hexadecimal. Each answer appends a line
 *     <sequence> <sent, ms of the monotonic clock> <answer time, ms>
 * to LOG-FILE (flushed at once). On SIGTERM or SIGINT every ping still unanswered is logged
 * with the time it has waited and "unanswered", and the probe ends. Needs DISPLAY; writes
 * "ready" on standard output once it pings.
 */
#include <xcb/xcb.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define MAX_OUTSTANDING 65536

static volatile sig_atomic_t stopping = 0;

static void on_signal(int sig)
{
    (void)sig;
    stopping = 1;
}

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: pingprobe WINDOW-ID LOG-FILE [INTERVAL-MS]\n");
        return 2;
    }
    const xcb_window_t window = (xcb_window_t)strtoul(argv[1], NULL, 0);
    FILE *log = fopen(argv[2], "a");
    const int interval = argc > 3 ? atoi(argv[3]) : 10;
    if (!window || !log || interval <= 0) {
        fprintf(stderr, "pingprobe: bad window, log file or interval\n");
        return 2;
    }
    int screen_number = 0;
    xcb_connection_t *c = xcb_connect(NULL, &screen_number);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "pingprobe: no X server\n");
        return 2;
    }
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");

    /* The answer goes to the root window, for whoever watches its structure (Qt sends it
     * with that mask) or its substructure (as window managers expect). */
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    signal(SIGTERM, on_signal);
    signal(SIGINT, on_signal);

    static double sent[MAX_OUTSTANDING];
    static unsigned char answered[MAX_OUTSTANDING];
    uint32_t next = 1;
    double due = now_ms();
    printf("ready\n");
    fflush(stdout);

    while (!stopping && next < MAX_OUTSTANDING) {
        const double t = now_ms();
        if (t >= due) {
            xcb_client_message_event_t e;
            memset(&e, 0, sizeof e);
            e.response_type = XCB_CLIENT_MESSAGE;
            e.format = 32;
            e.window = window;
            e.type = protocols;
            e.data.data32[0] = ping;
            e.data.data32[1] = next; /* the timestamp field carries the sequence */
            e.data.data32[2] = window;
            xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, (const char *)&e);
            xcb_flush(c);
            sent[next] = t;
            ++next;
            due += interval;
            if (due < t)
                due = t + interval;
        }
        xcb_generic_event_t *ev;
        while ((ev = xcb_poll_for_event(c)) != NULL) {
            if ((ev->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const xcb_client_message_event_t *m = (const xcb_client_message_event_t *)ev;
                const uint32_t seq = m->data.data32[1];
                if (m->type == protocols && m->data.data32[0] == ping && seq > 0 && seq < next
                    && !answered[seq]) {
                    answered[seq] = 1;
                    const double at = now_ms();
                    fprintf(log, "%u %.1f %.1f\n", seq, sent[seq], at - sent[seq]);
                    fflush(log);
                }
            }
            free(ev);
        }
        if (xcb_connection_has_error(c))
            break;
        struct pollfd p = {xcb_get_file_descriptor(c), POLLIN, 0};
        const double wait = due - now_ms();
        poll(&p, 1, wait > 0 ? (int)wait + 1 : 0);
    }
    const double end = now_ms();
    for (uint32_t s = 1; s < next; ++s)
        if (!answered[s])
            fprintf(log, "%u %.1f %.1f unanswered\n", s, sent[s], end - sent[s]);
    fclose(log);
    xcb_disconnect(c);
    return 0;
}
