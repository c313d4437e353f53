// The ALSA sequencer as the MIDI client uses it: one open sequencer handle and the snd_seq_* calls made
// on it, each method the call of the same name with the same arguments (less the handle) and the same
// results (a negative errno on failure). The system's sequencer stands behind it in the program
// (openAlsaSequencer forwards every call to alsa-lib unchanged); tests put a scripted sequencer there.
// Destroying it closes the handle.
//
// Threads: those of the handle it stands for. The MIDI client calls it from its reader thread, and from
// its constructor and destructor outside the reader's life; never from two threads at once.
#pragma once

#include <alsa/asoundlib.h>
#include <poll.h>

#include <memory>

namespace vexel::midi {

class AlsaSequencer {
 public:
  virtual ~AlsaSequencer() = default;

  virtual int setClientName(const char* name) = 0;                                   // snd_seq_set_client_name
  virtual int createSimplePort(const char* name, unsigned caps, unsigned type) = 0;  // snd_seq_create_simple_port
  virtual int clientId() = 0;                                                        // snd_seq_client_id
  // Subscribes our port `myPort` to (or unsubscribes it from) another client's port.
  virtual int connectFrom(int myPort, int client, int port) = 0;     // snd_seq_connect_from
  virtual int disconnectFrom(int myPort, int client, int port) = 0;  // snd_seq_disconnect_from

  // The client or port after the one `info` names (a client of -1, a port of -1 start the walk).
  virtual int queryNextClient(snd_seq_client_info_t* info) = 0;  // snd_seq_query_next_client
  virtual int queryNextPort(snd_seq_port_info_t* info) = 0;      // snd_seq_query_next_port
  virtual int getAnyClientInfo(int client, snd_seq_client_info_t* info) = 0;      // snd_seq_get_any_client_info
  virtual int getAnyPortInfo(int client, int port, snd_seq_port_info_t* info) = 0;  // snd_seq_get_any_port_info

  virtual int pollDescriptorsCount(short events) = 0;                           // snd_seq_poll_descriptors_count
  virtual int pollDescriptors(pollfd* fds, unsigned space, short events) = 0;  // snd_seq_poll_descriptors
  // The next input event, valid until the next call; -EAGAIN when none is waiting (the handle never
  // blocks), -ENOSPC when the input buffer overran and events were lost.
  virtual int eventInput(snd_seq_event_t** event) = 0;  // snd_seq_event_input
};

// Opens the system's sequencer ("default", duplex, non-blocking) with alsa-lib's error printing silenced
// (an absent sequencer is a normal state here). When it is unavailable (no kernel sequencer, no
// permission) answers null with the negative errno in `status`.
std::unique_ptr<AlsaSequencer> openAlsaSequencer(int& status);

}  // namespace vexel::midi
