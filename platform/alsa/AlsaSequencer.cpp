/*
 * Opens the system sequencer and wraps its handle in an object that forwards each call to
 * alsa-lib. openAlsaSequencer hands the open handle to a SystemSequencer, whose owner then
 * controls its lifetime; results and error codes pass through untouched.
 */
#include "platform/alsa/AlsaSequencer.h"

namespace vexel::midi {
namespace {

// alsa-lib prints its errors to stderr by default; an unavailable sequencer is a normal state here.
void silentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The system's sequencer: every call goes to alsa-lib as it is.
class SystemSequencer final : public AlsaSequencer {
 public:
  explicit SystemSequencer(snd_seq_t* seq) : seq_(seq) {}
  // The object is the handle's one owner here, so nothing may use the handle after this.
  ~SystemSequencer() override { snd_seq_close(seq_); }

  int setClientName(const char* name) override { return snd_seq_set_client_name(seq_, name); }
  int createSimplePort(const char* name, unsigned caps, unsigned type) override {
    return snd_seq_create_simple_port(seq_, name, caps, type);
  }
  int clientId() override { return snd_seq_client_id(seq_); }
  int connectFrom(int myPort, int client, int port) override { return snd_seq_connect_from(seq_, myPort, client, port); }
  int disconnectFrom(int myPort, int client, int port) override {
    return snd_seq_disconnect_from(seq_, myPort, client, port);
  }
  int queryNextClient(snd_seq_client_info_t* info) override { return snd_seq_query_next_client(seq_, info); }
  int queryNextPort(snd_seq_port_info_t* info) override { return snd_seq_query_next_port(seq_, info); }
  int getAnyClientInfo(int client, snd_seq_client_info_t* info) override {
    return snd_seq_get_any_client_info(seq_, client, info);
  }
  int getAnyPortInfo(int client, int port, snd_seq_port_info_t* info) override {
    return snd_seq_get_any_port_info(seq_, client, port, info);
  }
  int pollDescriptorsCount(short events) override { return snd_seq_poll_descriptors_count(seq_, events); }
  int pollDescriptors(pollfd* fds, unsigned space, short events) override {
    return snd_seq_poll_descriptors(seq_, fds, space, events);
  }
  // The event stays in alsa-lib's hands; the caller must not free it.
  int eventInput(snd_seq_event_t** event) override { return snd_seq_event_input(seq_, event); }

 private:
  snd_seq_t* seq_;
};

}  // namespace

std::unique_ptr<AlsaSequencer> openAlsaSequencer(int& status) {
  // Installed before the open, so that a failing open prints nothing. The handler is global to
  // alsa-lib and stays in place, silencing other users of the library in this process too.
  snd_lib_error_set_handler(&silentAlsaErrors);
  snd_seq_t* seq = nullptr;
  // Without the non-blocking mode, a reader draining events would hang in eventInput once the
  // queue was empty and could not notice a request to stop.
  status = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  if (status < 0) return nullptr;
  return std::make_unique<SystemSequencer>(seq);
}

}  // namespace vexel::midi
