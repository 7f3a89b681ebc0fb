/* The libstrophe side of the side-by-side benchmark: a small client that does what kestrum-cli
 * does in those runs. It logs in on plain TCP, fetches the roster and keeps it (every field of
 * every item, and the presence last received for it), receives chat messages, and prints one
 * line per event in kestrum-cli's format so that both clients write the same output.
 *
 *   strophe_peer JID PASSWORD HOST PORT [--no-presence]
 *
 * Standard input: "quit" (or its end) disconnects and leaves. */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strophe.h>
#include <unistd.h>

struct presence {
  char* type;
  char* show;
  char* status;
};

struct item {
  char* jid;
  char* name;
  char* group;
  char* subscription;
  char* ask;
  struct presence presence;
};

/* A growable array. Once the roster result is in, it is sorted by jid so that find_item can
   binary-search it. */
struct roster {
  struct item* items;
  size_t count;
  size_t capacity;
};

/* State shared by all the callbacks through userdata. connected tracks the stream, and quit ends
   the main loop. */
struct peer {
  xmpp_ctx_t* ctx;
  xmpp_conn_t* conn;
  struct roster roster;
  int sendPresence;
  int connected;
  int quit;
};

/* Absent attributes become empty strings, so every field can be printed and freed in the same way. */
static char* dup_or_empty(const char* s) { return strdup(s ? s : ""); }

/* The old value is freed before the new copy is stored, so repeated presences do not leak. */
static void replace(char** field, const char* value) {
  free(*field);
  *field = dup_or_empty(value);
}

/* The bare address: the roster is keyed by it. */
static size_t bare_length(const char* jid) {
  const char* slash = strchr(jid, '/');
  return slash ? (size_t)(slash - jid) : strlen(jid);
}

static int compare_items(const void* a, const void* b) {
  return strcmp(((const struct item*)a)->jid, ((const struct item*)b)->jid);
}

static struct item* find_item(struct roster* roster, const char* jid) {
  const size_t n = bare_length(jid);
  size_t lo = 0, hi = roster->count;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    const char* key = roster->items[mid].jid;
    int c = strncmp(key, jid, n);
    if (c == 0 && key[n] != '\0') c = 1;
    if (c == 0) return &roster->items[mid];
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return NULL;
}

/* Returns a copy that the caller frees with free(). The library's text is released with xmpp_free,
   and a missing child gives an empty string. */
static char* child_text(xmpp_ctx_t* ctx, xmpp_stanza_t* stanza, const char* name) {
  xmpp_stanza_t* child = xmpp_stanza_get_child_by_name(stanza, name);
  char* text = child ? xmpp_stanza_get_text(child) : NULL;
  char* copy = dup_or_empty(text);
  if (text) xmpp_free(ctx, text);
  return copy;
}

static int on_roster(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* userdata) {
  (void)conn;
  struct peer* peer = userdata;
  xmpp_stanza_t* query = xmpp_stanza_get_child_by_name(stanza, "query");
  for (xmpp_stanza_t* e = query ? xmpp_stanza_get_children(query) : NULL; e; e = xmpp_stanza_get_next(e)) {
    const char* name = xmpp_stanza_get_name(e);
    if (!name || strcmp(name, "item") != 0) continue;
    struct roster* roster = &peer->roster;
    /* Capacity doubles from 64, so 100 items grow it from 64 to 128. A failed realloc aborts. */
    if (roster->count == roster->capacity) {
      roster->capacity = roster->capacity ? roster->capacity * 2 : 64;
      roster->items = realloc(roster->items, roster->capacity * sizeof *roster->items);
      if (!roster->items) abort();
    }
    struct item* item = &roster->items[roster->count++];
    item->jid = dup_or_empty(xmpp_stanza_get_attribute(e, "jid"));
    item->name = dup_or_empty(xmpp_stanza_get_attribute(e, "name"));
    item->subscription = dup_or_empty(xmpp_stanza_get_attribute(e, "subscription"));
    item->ask = dup_or_empty(xmpp_stanza_get_attribute(e, "ask"));
    item->group = child_text(peer->ctx, e, "group");
    /* Until a presence arrives for it, each item counts as unavailable. */
    item->presence.type = strdup("unavailable");
    item->presence.show = strdup("");
    item->presence.status = strdup("");
    printf("roster\t%s\t%s\t%s\t%s\t%s\n", item->jid, item->name, item->group, item->subscription, item->ask);
    fflush(stdout); /* kestrum-cli writes each line at once too */
  }
  /* Sorting after the appends keeps find_item's binary search valid. Presences that arrive before
     the roster find no item and are only printed. */
  qsort(peer->roster.items, peer->roster.count, sizeof *peer->roster.items, compare_items);
  printf("roster-done\t%zu\n", peer->roster.count);
  fflush(stdout);
  /* Initial presence goes out only after the roster is in, and not at all with --no-presence. */
  if (peer->sendPresence) {
    xmpp_stanza_t* presence = xmpp_presence_new(peer->ctx);
    xmpp_send(conn, presence);
    xmpp_stanza_release(presence);
  }
  printf("procedure-complete\n");
  fflush(stdout);
  /* Returning 0 removes this id handler, since the result arrives once; the presence and message
     handlers return 1 to stay. */
  return 0;
}

static int on_presence(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* userdata) {
  (void)conn;
  struct peer* peer = userdata;
  const char* from = xmpp_stanza_get_from(stanza);
  const char* type = xmpp_stanza_get_type(stanza);
  /* A presence without a from address, or from an address not in the roster, is printed but stored
     nowhere. */
  struct item* item = from ? find_item(&peer->roster, from) : NULL;
  char* show = child_text(peer->ctx, stanza, "show");
  char* status = child_text(peer->ctx, stanza, "status");
  printf("presence\t%s\t%s\t%s\t%s\n", from ? from : "", type ? type : "available", show, status);
  fflush(stdout);
  if (item) {
    /* A presence without a type attribute is recorded as "available", matching the line that was
       printed. */
    replace(&item->presence.type, type ? type : "available");
    replace(&item->presence.show, show);
    replace(&item->presence.status, status);
  }
  free(show);
  free(status);
  return 1;
}

static int on_message(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* userdata) {
  (void)conn;
  struct peer* peer = userdata;
  const char* from = xmpp_stanza_get_from(stanza);
  const char* type = xmpp_stanza_get_type(stanza);
  char* subject = child_text(peer->ctx, stanza, "subject");
  /* The body, if any, is allocated by the library and freed with xmpp_free, unlike subject, which
     is a copy freed with free(). */
  char* body = xmpp_message_get_body(stanza);
  printf("message\t%s\t%s\t%s\t%s\n", from ? from : "", type ? type : "normal", subject, body ? body : "");
  fflush(stdout);
  free(subject);
  if (body) xmpp_free(peer->ctx, body);
  return 1;
}

static void on_connection(xmpp_conn_t* conn, xmpp_conn_event_t status, int error, xmpp_stream_error_t* stream_error,
                          void* userdata) {
  (void)error;
  (void)stream_error;
  struct peer* peer = userdata;
  /* Any event other than a successful connect ends the run: the main loop exits once quit is set. */
  if (status != XMPP_CONN_CONNECT) {
    printf("disconnect\n");
    fflush(stdout);
    peer->connected = 0;
    peer->quit = 1;
    return;
  }
  peer->connected = 1;
  printf("connect\n");
  fflush(stdout);
  /* The id handler is in place before the request is sent, so the roster answer cannot slip past
     it. */
  xmpp_handler_add(conn, on_presence, NULL, "presence", NULL, peer);
  xmpp_handler_add(conn, on_message, NULL, "message", NULL, peer);
  xmpp_stanza_t* iq = xmpp_iq_new(peer->ctx, "get", "roster1");
  xmpp_stanza_t* query = xmpp_stanza_new(peer->ctx);
  xmpp_stanza_set_name(query, "query");
  xmpp_stanza_set_ns(query, "jabber:iq:roster");
  xmpp_stanza_add_child(iq, query);
  xmpp_stanza_release(query);
  xmpp_id_handler_add(conn, on_roster, "roster1", peer);
  xmpp_send(conn, iq);
  xmpp_stanza_release(iq);
}

/* True once standard input says quit or has ended. */
static int quit_requested(void) {
  struct pollfd in = {.fd = 0, .events = POLLIN};
  /* A zero timeout turns the poll into a check: with nothing to read it returns 0 at once. */
  if (poll(&in, 1, 0) <= 0) return 0;
  char line[256];
  /* End of input counts as quit. Otherwise only a line that starts with "quit" does. */
  if (!fgets(line, sizeof line, stdin)) return 1;
  return strncmp(line, "quit", 4) == 0;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: strophe_peer JID PASSWORD HOST PORT [--no-presence]\n");
    return 2;
  }
  /* Presence is sent unless the fifth argument is exactly --no-presence. The other fields start
     zeroed. */
  struct peer peer = {.sendPresence = !(argc > 5 && strcmp(argv[5], "--no-presence") == 0)};
  xmpp_initialize();
  peer.ctx = xmpp_ctx_new(NULL, NULL);
  peer.conn = xmpp_conn_new(peer.ctx);
  xmpp_conn_set_flags(peer.conn, XMPP_CONN_FLAG_DISABLE_TLS);
  xmpp_conn_set_jid(peer.conn, argv[1]);
  xmpp_conn_set_pass(peer.conn, argv[2]);
  if (xmpp_connect_client(peer.conn, argv[3], (unsigned short)atoi(argv[4]), on_connection, &peer) != XMPP_EOK) {
    fprintf(stderr, "strophe_peer: cannot connect\n");
    return 4;
  }
  while (!peer.quit) {
    /* Each pass waits up to 50 ms for network events, and standard input is read only once
       connected. */
    xmpp_run_once(peer.ctx, 50);
    if (peer.connected && quit_requested()) {
      /* After the disconnect request, up to 20 more passes of 50 ms, about one second, let the
         stream close. */
      xmpp_disconnect(peer.conn);
      /* Let the closing tags go out. */
      for (int i = 0; i < 20 && peer.connected; ++i) xmpp_run_once(peer.ctx, 50);
      break;
    }
  }
  for (size_t i = 0; i < peer.roster.count; ++i) {
    struct item* item = &peer.roster.items[i];
    free(item->jid);
    free(item->name);
    free(item->group);
    free(item->subscription);
    free(item->ask);
    free(item->presence.type);
    free(item->presence.show);
    free(item->presence.status);
  }
  free(peer.roster.items);
  xmpp_conn_release(peer.conn);
  xmpp_ctx_free(peer.ctx);
  xmpp_shutdown();
  return 0;
}
