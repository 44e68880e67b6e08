// Lifetime of the GL names behind asset copies, whichever of asset and device dies first.
#include "gles3/gles_resource.h"

namespace engine {
namespace {

using Deleter = void (*)(GLsizei, const GLuint*);

// These wrappers share the Deleter signature, so Hand and DeleteAll can treat the five kinds of GL
// name alike.
void DeleteBuffers(GLsizei n, const GLuint* names) { glDeleteBuffers(n, names); }
void DeleteVertexArrays(GLsizei n, const GLuint* names) { glDeleteVertexArrays(n, names); }
void DeleteTextures(GLsizei n, const GLuint* names) { glDeleteTextures(n, names); }
void DeleteFramebuffers(GLsizei n, const GLuint* names) { glDeleteFramebuffers(n, names); }
void DeleteRenderbuffers(GLsizei n, const GLuint* names) { glDeleteRenderbuffers(n, names); }

// Zero means no name, so unused slots are skipped. Resetting `name` afterwards keeps a second
// hand-over from deleting or queueing it twice.
void Hand(GLuint& name, std::vector<GLuint>& queue, bool deleteNow, Deleter erase) {
  if (name == 0) return;
  if (deleteNow) {
    erase(1, &name);
  } else {
    queue.push_back(name);
  }
  name = 0;
}

void DeleteAll(std::vector<GLuint>& names, Deleter erase) {
  if (!names.empty()) erase(static_cast<GLsizei>(names.size()), names.data());
  names.clear();
}

}  // namespace

// Framebuffers and vertex arrays go before the textures, renderbuffers and buffers they may refer
// to, because GL keeps an attached object's storage until its container lets go of it.
void GlesSharedState::DeleteQueued() {
  DeleteAll(deadFramebuffers, DeleteFramebuffers);
  DeleteAll(deadVertexArrays, DeleteVertexArrays);
  DeleteAll(deadBuffers, DeleteBuffers);
  DeleteAll(deadTextures, DeleteTextures);
  DeleteAll(deadRenderbuffers, DeleteRenderbuffers);
}

// Runs with the context current. Names are deleted directly while the list is walked, then the
// queues are emptied of names left by copies that died earlier. Clearing deviceAlive makes the
// destructors of surviving copies return early, so they never touch the dismantled list.
void GlesSharedState::ReleaseAll() {
  for (GlesResource* r = first; r != nullptr;) {
    GlesResource* next = r->_next;
    r->HandOverNames(true);
    r->_previous = r->_next = nullptr;
    r = next;
  }
  first = nullptr;
  DeleteQueued();
  deviceAlive = false;
}

// Inserts at the head: creating A and then B leaves first = B, B._next = A and A._previous = B.
GlesResource::GlesResource(std::shared_ptr<GlesSharedState> state) : _state(std::move(state)) {
  _next = _state->first;
  if (_next != nullptr) _next->_previous = this;
  _state->first = this;
}

GlesResource::~GlesResource() {
  if (!_state->deviceAlive) return;  // the device deleted the names when it went
  // Queued rather than deleted, since no context may be current here.
  HandOverNames(false);
  // A copy without a predecessor is the head, so `first` has to move on to its successor.
  if (_previous != nullptr) {
    _previous->_next = _next;
  } else {
    _state->first = _next;
  }
  if (_next != nullptr) _next->_previous = _previous;
}

void GlesResource::HandOverNames(bool deleteNow) {
  GlesSharedState& s = *_state;
  Hand(framebuffer, s.deadFramebuffers, deleteNow, DeleteFramebuffers);
  Hand(vertexArray, s.deadVertexArrays, deleteNow, DeleteVertexArrays);
  Hand(buffers[0], s.deadBuffers, deleteNow, DeleteBuffers);
  Hand(buffers[1], s.deadBuffers, deleteNow, DeleteBuffers);
  Hand(texture, s.deadTextures, deleteNow, DeleteTextures);
  Hand(renderbuffer, s.deadRenderbuffers, deleteNow, DeleteRenderbuffers);
}

}  // namespace engine
