// Other programs' PipeWire video sources as video inputs (type 2): lists every node of media class
// "Video/Source" in the session as it is announced and retired (leaving out the nodes of our own
// application, our "Main Output" among them), runs one input stream for the selected source, and on
// the render queue copies its newest frame into a pooled image converted from sRGB to linear.
//
// A source's reference: identifier = the directory's identity of the source (its object.path or
// node.name, which stay when the source or we start again; its serial only tells two of the same
// apart), type 2, name its node.description, the name made for people, when it has one; else from
// its application name and node name (the media name when the node has none): "App - Node",
// "App", "Node", or "(Unnamed Video Source)". Names are untrusted text: control characters become
// spaces and long names are cut, and they are only ever shown as plain text. Nodes of cameras
// (those with a device API) are the camera input's and are not listed here.
//
// The program's one directory (PWSourceDirectory::shared) tells every manager of sources; a
// manager only subscribes to it while it lives.
//
// Threads: announcements arrive on PipeWire's thread and are taken up on the main queue, where the
// list, the selection and the input stream change; frames are taken on the render queue (GL
// through the shared Kestrix context). The render queue never waits for the main thread.
#pragma once

#include "engine/render/video_in/HZXVideoInputManager.h"
#include "platform/pipewire/PWSourceDirectory.h"

#include <memory>
#include <mutex>
#include <string>

class HZXImageBufferToKXImageAdapter;
class PWVideoStreamReader;

class HZXVideoInputManagerPipeWire : public HZXVideoInputManager,
                                     public std::enable_shared_from_this<HZXVideoInputManagerPipeWire> {
 public:
  static std::shared_ptr<HZXVideoInputManagerPipeWire> create(std::weak_ptr<HZXVideoInputManagerDelegate> delegate,
                                                              QSizeF dimensions);
  ~HZXVideoInputManagerPipeWire() override;

  // The reference of a source, or none for a source of our own application or a camera's node.
  static std::optional<HZXVideoIOReference> referenceOf(const PWSourceInfo& source);
  // The shown name of a source: its description, else from its application name and node name
  // (any may be empty).
  static QString nameOf(const std::string& description, const std::string& applicationName,
                        const std::string& nodeName);

  void populateInputsList() override;
  // A present type-2 or type-0 reference is kept, anything else keeps nothing; the input stream of
  // the kept source starts at once (a source not announced now gets none).
  void setSelectedInput(const std::optional<HZXVideoIOReference>& reference) override;
  // Frames keep their own size.
  void setDimensions(QSizeF dimensions) override;
  void performActionWithLatestFrame(const HZXVideoFrameAction& action) override;

  // Main thread: the source announced / retired (also what the directory's reports lead to).
  void addSource(const PWSourceInfo& source);
  void removeSource(const PWSourceInfo& source);

  // For tests: input streams started since creation, and whether one runs now.
  int streamsStarted() const { return streamsStarted_; }
  bool hasStream() const;
  std::shared_ptr<PWVideoStreamReader> stream() const;

 private:
  HZXVideoInputManagerPipeWire(std::weak_ptr<HZXVideoInputManagerDelegate> delegate, QSizeF dimensions);
  void setUp();
  void stopStream();
  void startStreamForSelection();

  std::optional<PWSourceInfo> listedSource(const HZXVideoIOReference& reference) const;

  std::shared_ptr<PWSourceDirectory> directory_;
  std::unique_ptr<PWSourceDirectory::Subscription> subscription_;
  std::vector<PWSourceInfo> listed_;  // main thread: the sources behind `inputs`
  mutable std::mutex streamMutex_;  // held by the render queue for one take and upload
  std::shared_ptr<PWVideoStreamReader> stream_;
  std::unique_ptr<HZXImageBufferToKXImageAdapter> adapter_;  // render queue
  int streamsStarted_ = 0;
};
