// SlideEmbeddedObject: what a slide shape embeds (an OLE object, a media
// object), as a reader leaves it on the shape: the page builder asks it
// for the embedded-object record its frame holds.
#pragma once

class OleObject;

class SlideEmbeddedObject {
 public:
  virtual ~SlideEmbeddedObject() = default;
  // A new record for one frame (owned by the caller), or null.
  virtual OleObject* createRecord() const = 0;
};
