#pragma once

#include <memory>

class Author;

// What the author profile view reads and stores the main author profile through (the library).
class HZXAuthorProfileViewDelegate {
 public:
  virtual ~HZXAuthorProfileViewDelegate() = default;
  virtual std::shared_ptr<Author> authorProfile() const = 0;
  virtual bool setAuthorProfile(const std::shared_ptr<Author>& author) = 0;
};
