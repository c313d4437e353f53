#include "platform/alsa/AlsaMidiClient.h"

#include <gtest/gtest.h>

namespace vexel::midi {
namespace {

TEST(AlsaMidiClient, opensOrReportsUnavailableWithoutPrintingAnything) {
  ::testing::internal::CaptureStderr();
  int status = 12345;
  int notifications = 0;
  auto client = createAlsaMidiClient("Quorvane CoreMidi Client", "Quorvane MIDI Input Port",
                                     [&](const MidiNotification&) { ++notifications; }, status);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed, "");
  if (!client) {
    // The machines this runs on have no kernel sequencer: snd_seq_open fails with -ENOENT.
    EXPECT_LT(status, 0);
    return;
  }
  EXPECT_EQ(status, 0);
  for (const MidiEndpoint& source : client->sources()) EXPECT_GE(source.id, 0);
  // Connections are made on the reader thread: an absent source is wanted until it appears.
  EXPECT_TRUE(client->connectSource(-1, [](std::span<const std::uint8_t>) {}).ok());
  EXPECT_TRUE(client->disconnectSource(-1).ok());
  client.reset();  // joins the reader thread
}

TEST(AlsaMidiClient, endpointIdsAreStableNonNegativeAndTellPortsApart) {
  EXPECT_EQ(alsaEndpointId("nanoKONTROL2", "nanoKONTROL2 MIDI 1", 0), alsaEndpointId("nanoKONTROL2", "nanoKONTROL2 MIDI 1", 0));
  EXPECT_NE(alsaEndpointId("nanoKONTROL2", "nanoKONTROL2 MIDI 1", 0), alsaEndpointId("nanoKONTROL2", "nanoKONTROL2 MIDI 1", 1));
  EXPECT_NE(alsaEndpointId("A", "BC", 0), alsaEndpointId("AB", "C", 0));
  for (int i = 0; i < 1000; ++i) EXPECT_GE(alsaEndpointId("client", "port " + std::to_string(i), 0), 0);
}

TEST(AlsaMidiClient, endpointNamesAvoidRepeatingTheClientName) {
  EXPECT_EQ(alsaEndpointName("nanoKONTROL2", "nanoKONTROL2 MIDI 1"), "nanoKONTROL2 MIDI 1");
  EXPECT_EQ(alsaEndpointName("Midi Through", "Port-0"), "Midi Through: Port-0");
  EXPECT_EQ(alsaEndpointName("Synth", ""), "Synth");
  EXPECT_EQ(alsaEndpointName("", "Port"), "Port");
}

}  // namespace
}  // namespace vexel::midi
