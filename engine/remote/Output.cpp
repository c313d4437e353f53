/*
 * Recovers the compact output form from an input and its transform chain. Only the first and last
 * transforms are looked at: the first, together with the input's type, decides between gate,
 * number and no form, and the last supplies the range.
 */
#include "engine/remote/Output.h"

namespace hzx::rc {

std::optional<Output> Output::from_runtime(const InputHandler& input, std::span<const Transform> transforms) {
  const Transform* first = transforms.empty() ? nullptr : &transforms.front();
  const Transform* last = transforms.empty() ? nullptr : &transforms.back();
  const bool firstIsRangeOrAbsent = first == nullptr || first->tag == Transform::Tag::NumberRange;

  // A gate output.
  if (firstIsRangeOrAbsent && !input.isNumberInput()) return Output::gate(input);
  if (first != nullptr && first->tag == Transform::Tag::NumberToGateThreshold && input.isNumberInput()) {
    return Output::gate(input);
  }

  // A number output.
  const bool numberFeedsNumber = firstIsRangeOrAbsent && input.isNumberInput();
  const bool noteFeedsNumber =
      first != nullptr && first->tag == Transform::Tag::GateToNumberSimple && !input.isNumberInput();
  if (!numberFeedsNumber && !noteFeedsNumber) return std::nullopt;
  if (last != nullptr && last->tag == Transform::Tag::NumberRange) {
    // For a single NumberRange first and last are the same element, so its own ends are used.
    return Output::number(input, last->min_value, last->max_value);
  }
  return Output::number(input, 0.0, 1.0);
}

}  // namespace hzx::rc
