/*
 * Times the GPU work between two flushes with a ring of timer queries. Each flush ends the running
 * query, collects the results that are ready and then begins the next query, so a result surfaces
 * in a later flush than the one that ended it.
 */
#include "platform/kestrix/KXPerformanceMonitor.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include "platform/kestrix/KXContext.h"

KXPerformanceMonitor::KXPerformanceMonitor(const std::shared_ptr<KXContext>& context) : context_(context) {
  if (context) context->addPerformanceMonitor(this);
}

KXPerformanceMonitor::~KXPerformanceMonitor() {
  auto context = context_.lock();
  if (!context) return;
  context->removePerformanceMonitor(this);
  if (created_ && QOpenGLContext::currentContext() == context->openGLContext()) {
    if (running_) context->functions().glEndQuery(GL_TIME_ELAPSED);
    context->functions().glDeleteQueries(GLsizei(kQueries), queries_.data());
  }
}

void KXPerformanceMonitor::setEnabled(bool enabled) { enabled_ = enabled; }

void KXPerformanceMonitor::frameFlushed() {
  auto context = context_.lock();
  if (!context) return;
  QOpenGLFunctions_3_3_Core& gl = context->functions();
  if (running_) {
    gl.glEndQuery(GL_TIME_ELAPSED);
    running_ = false;
    pending_[active_] = true;
  }
  // Collect what is ready, oldest first, without waiting.
  bool fresh = false;
  while (pending_[oldest_]) {
    GLint available = 0;
    gl.glGetQueryObjectiv(queries_[oldest_], GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) break;
    GLuint64 nanoseconds = 0;
    gl.glGetQueryObjectui64v(queries_[oldest_], GL_QUERY_RESULT, &nanoseconds);
    latest_ = nanoseconds;
    pending_[oldest_] = false;
    oldest_ = (oldest_ + 1) % kQueries;
    fresh = true;
  }
  // Runs once even if several results arrived together; the action then sees only the newest.
  if (fresh && action_) action_(*this);
  // Tested after collecting, so queries already in flight still deliver once measuring is
  // disabled.
  if (!enabled_) return;
  if (!created_) {
    gl.glGenQueries(GLsizei(kQueries), queries_.data());
    created_ = true;
  }
  // next_ stays put, so a later flush tries this same query again.
  if (pending_[next_]) return;  // every query still in flight: skip measuring this frame
  active_ = next_;
  next_ = (next_ + 1) % kQueries;
  gl.glBeginQuery(GL_TIME_ELAPSED, queries_[active_]);
  running_ = true;
}
