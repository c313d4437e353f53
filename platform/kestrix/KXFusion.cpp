#include "platform/kestrix/KXFusion.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/kestrix/KXChoice.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilter.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXKernel.h"
#include "platform/kestrix/KXLog.h"
#include "platform/kestrix/KXProgram.h"
#include "platform/kestrix/KXScaler.h"
#include "platform/kestrix/KXSelect.h"

namespace {

// What storing in a half-float texture does to a value: 11 significant bits (toward zero where the
// driver truncates, else to nearest, ties to even), and below 2^-14 the half format's fixed subnormal
// step of 2^-24. Kept to a few operations a channel: every stage of a fused program stores its output
// this way.
// Toward zero in one path: counted in steps of 2^-24 (exact, a power of two), a subnormal half is a
// whole number below 2^10, which trunc gives and the mask keeps; from 2^10 steps up trunc drops only
// bits the mask drops too, both toward zero.
const char* kHalfStoreTowardZero = R"(float kx_half(float x) {
  return uintBitsToFloat(floatBitsToUint(trunc(x * 16777216.0)) & 0xFFFFE000u) * (1.0 / 16777216.0);
}
)";
const char* kHalfStoreNearestEven = R"(float kx_half(float x) {
  uint u = floatBitsToUint(x);
  float normal = uintBitsToFloat((u + 0x0FFFu + ((u >> 13) & 1u)) & 0xFFFFE000u);
  float subnormal = roundEven(x * 16777216.0) * (1.0 / 16777216.0);
  return abs(x) < 0.00006103515625 ? subnormal : normal;
}
)";
const char* kHalfStoreTail = R"(vec4 kx_store(vec3 c) { return vec4(kx_half(c.r), kx_half(c.g), kx_half(c.b), 1.0); }
)";

uint64_t hashWords(const std::vector<uint64_t>& words) {
  uint64_t hash = 1469598103934665603ull;
  for (uint64_t w : words) {
    hash ^= w;
    hash *= 1099511628211ull;
    hash ^= hash >> 29;
  }
  return hash;
}

}  // namespace

std::string KXFusionPlan::halfStoreSource(bool truncates) {
  return truncates ? kHalfStoreTowardZero : kHalfStoreNearestEven;
}

std::string KXFusionPlan::generate(const KXFusionPlan& plan, KXPixelFormat workingFormat, bool halfTruncates,
                                   bool roundEveryStage) {
  bool usesDimensions = false;
  // A remapping stage over a stage of the chain is told the context's size as its input's size.
  for (const auto& stage : plan.stages) {
    usesDimensions |= stage.filter->kernel_->usesContextDimensions || stage.filter->kernel_->remaps;
  }

  std::string f = "#version 330 core\nout vec4 kx_fragColor;\n";
  for (size_t k = 0; k < plan.keptStages.size(); ++k) {
    f += "layout(location = " + std::to_string(k + 1) + ") out vec4 kx_keptColor" + std::to_string(k) + ";\n";
  }
  if (usesDimensions) f += "uniform vec2 kx_contextDimensions;\n";
  f += "vec2 kx_location;\n";
  for (size_t i = 0; i < plan.leaves.size(); ++i) {
    f += plan.leaves[i]->isConstantColor() ? "uniform vec4 kx_leaf" : "uniform sampler2DRect kx_leaf";
    f += std::to_string(i) + ";\n";
  }
  for (size_t s = 0; s < plan.stages.size(); ++s) {
    if (plan.stages[s].mapped) f += "uniform vec4 kx_coordMap" + std::to_string(s) + ";\n";
  }
  if (workingFormat == KXPixelFormat::RGBA8) {
    f += "vec4 kx_store(vec3 c) { return vec4(roundEven(clamp(c, 0.0, 1.0) * 255.0) / 255.0, 1.0); }\n";
  } else {
    f += halfStoreSource(halfTruncates);
    f += kHalfStoreTail;
  }
  const size_t tail = plan.stages.size() - 1;
  // Where a stage's value is kept as its own pass would store it (KXFusion.h): a kept picture's, as its
  // readers read it stored, and those of the stages it is computed from; every stage's in an 8-bit
  // working format, where the steps show; a stepping stage's inputs; every stage's when asked.
  // feedsKept: the stages a kept picture is computed from, in every way (stages come after those they
  // read); the tail's picture is a kept one when its filter keeps its own.
  std::vector<bool> feedsKept(plan.stages.size(), false);
  feedsKept[tail] = plan.stages[tail].filter->keepsItsOwnPicture_;
  for (size_t s = plan.stages.size(); s-- > 0;) {
    bool kept = feedsKept[s];
    for (int k : plan.keptStages) kept |= k == int(s);
    if (!kept) continue;
    for (size_t i = 0; i < plan.stages[s].filter->inputs_.size(); ++i) {
      const auto& slot = plan.inputSlots[plan.stages[s].firstSlot + i];
      if (slot.kind == KXFusionPlan::Slot::Stage) feedsKept[size_t(slot.index)] = true;
    }
  }
  auto rounds = [&](size_t s) {
    if (roundEveryStage || workingFormat == KXPixelFormat::RGBA8 || feedsKept[s]) return true;
    for (int kept : plan.keptStages) {
      if (kept == int(s)) return true;
    }
    // Read by a stage that steps (KXKernel.h): as stored, so its steps fall where its own pass has them.
    for (const auto& reader : plan.stages) {
      if (!reader.filter->kernel_->steps) continue;
      for (size_t i = 0; i < reader.filter->inputs_.size(); ++i) {
        const auto& slot = plan.inputSlots[reader.firstSlot + i];
        if (slot.kind == KXFusionPlan::Slot::Stage && slot.index == int(s)) return true;
      }
    }
    return false;
  };
  // A stage whose kernel selects (KXKernelInfo::selects) from values that are all as stored already
  // holds a stored value: rounding it again changes nothing, so it is not written. As stored: a
  // stage that rounds or selects so; a half-float leaf of a half-float chain read at the pixel (its
  // texels, not filtered between them; an 8-bit texel reads as the driver's own k/255, which need not
  // be the float the 8-bit store here computes). A remapping stage over a leaf samples it between texels.
  std::vector<bool> asStored(plan.stages.size(), false), selectsStored(plan.stages.size(), false);
  for (size_t s = 0; s < plan.stages.size(); ++s) {
    const KXKernelInfo& k = *plan.stages[s].filter->kernel_;
    bool stored = k.selects && !plan.stages[s].filter->inputs_.empty();
    for (size_t i = 0; stored && i < plan.stages[s].filter->inputs_.size(); ++i) {
      const auto& slot = plan.inputSlots[plan.stages[s].firstSlot + i];
      if (slot.kind == KXFusionPlan::Slot::Stage) {
        stored = asStored[size_t(slot.index)];
      } else {
        const auto& leaf = plan.leaves[size_t(slot.index)];
        stored = !k.remaps && !leaf->isConstantColor() && !plan.leafLinear[size_t(slot.index)] &&
                 workingFormat == KXPixelFormat::RGBA16F && leaf->format() == workingFormat;
      }
    }
    selectsStored[s] = stored;
    asStored[s] = stored || (s != tail && rounds(s));
  }
  // The stages that run at `base` (the pixel, or a remapping stage's sample position), in order.
  auto body = [&](int region, const std::string& base) {
    std::string b;
    for (size_t s = 0; s < plan.stages.size(); ++s) {
      if (plan.stages[s].region != region) continue;
      const KXKernelInfo& k = *plan.stages[s].filter->kernel_;
      const std::string prefix = KXKernelInfo::stagePrefix(int(s));
      // The stage's own kx_location: the position, or its input coordinates.
      b += plan.stages[s].mapped ? "  kx_location = " + base + " * kx_coordMap" + std::to_string(s) +
                                       ".xy + kx_coordMap" + std::to_string(s) + ".zw;\n"
                                 : "  kx_location = " + base + ";\n";
      for (size_t i = 0; i < k.inputs.size() && !k.remaps; ++i) {
        const auto& slot = plan.inputSlots[plan.stages[s].firstSlot + i];
        const std::string n = std::to_string(slot.index);
        std::string value = "kx_v" + n;
        if (slot.kind == KXFusionPlan::Slot::Leaf) {
          value = plan.leaves[size_t(slot.index)]->isConstantColor() ? "kx_leaf" + n
                                                                     : "texture(kx_leaf" + n + ", kx_location)";
        }
        b += "  " + prefix + k.inputs[i] + " = " + value + ";\n";
      }
      if (k.remaps) {
        const auto& slot = plan.inputSlots[plan.stages[s].firstSlot];
        const std::string n = std::to_string(slot.index);
        const std::string size = slot.kind == KXFusionPlan::Slot::Stage ? "ivec2(kx_contextDimensions)"
                                 : plan.leaves[size_t(slot.index)]->isConstantColor() ? "ivec2(1, 1)"
                                                                                      : "textureSize(kx_leaf" + n + ")";
        b += "  " + prefix + "fragCoord = vec4(" + base + ", 0.0, 1.0);\n  " + prefix + "inputSize = " + size + ";\n";
      }
      b += "  " + prefix + "output = vec3(0.0);\n  " + prefix + "main();\n";
      if (s != tail) {
        b += "  vec4 kx_v" + std::to_string(s) + (rounds(s) && !selectsStored[s] ? " = kx_store(" + prefix + "output);\n"
                                                             : " = vec4(" + prefix + "output, 1.0);\n");
      }
    }
    return b;
  };
  for (size_t s = 0; s < plan.stages.size(); ++s) {
    const KXKernelInfo& k = *plan.stages[s].filter->kernel_;
    const std::string prefix = KXKernelInfo::stagePrefix(int(s));
    if (k.remaps) {
      // Its input at any position: a leaf sampled there, or its input chain run there.
      const auto& slot = plan.inputSlots[plan.stages[s].firstSlot];
      const std::string n = std::to_string(slot.index);
      f += "vec4 " + prefix + "sample_" + k.inputs[0] + "(vec2 kx_at) {\n";
      if (slot.kind == KXFusionPlan::Slot::Leaf) {
        f += plan.leaves[size_t(slot.index)]->isConstantColor() ? "  return kx_leaf" + n + ";\n}\n"
                                                                : "  return texture(kx_leaf" + n + ", kx_at);\n}\n";
      } else {
        f += "  vec2 kx_saved = kx_location;\n" + body(int(s), "kx_at") + "  kx_location = kx_saved;\n  return kx_v" + n +
             ";\n}\n";
      }
    }
    uint64_t comparedConstants = 0;
    for (size_t c = 0; c < k.controls.size(); ++c) {
      const Specialised* baked = nullptr;
      for (const auto& candidate : plan.specialised) {
        if (candidate.stage == int(s) && candidate.control == int(c)) baked = &candidate;
      }
      // Baked values are whole numbers (see deadMakingSettings), exact as literals.
      const std::string literal = baked ? std::to_string(int(baked->value)) + ".0" : std::string();
      if (baked && baked->comparisonsOnly) {
        comparedConstants |= uint64_t(1) << c;
        f += "const float " + prefix + k.controls[c] + "_compared = " + literal + ";\n";
      }
      f += baked && !baked->comparisonsOnly ? "const float " + prefix + k.controls[c] + " = " + literal + ";\n"
                                            : "uniform float " + prefix + k.controls[c] + ";\n";
    }
    for (const auto& n : k.vectors) f += "uniform vec2 " + prefix + n + ";\n";
    if (!k.remaps) {
      for (const auto& n : k.inputs) f += "vec4 " + prefix + n + ";\n";
    } else {
      // The stage's output position, input size and map to input coordinates, as its own pass has them.
      const std::string map = "kx_coordMap" + std::to_string(s);
      f += "vec4 " + prefix + "fragCoord;\nivec2 " + prefix + "inputSize;\n";
      f += "vec2 " + prefix + "toInputCoords(vec2 p) { return " +
           (plan.stages[s].mapped ? "p * " + map + ".xy + " + map + ".zw" : std::string("p")) + "; }\n";
    }
    f += "vec3 " + prefix + "output;\n";
    f += "#line 1\n" + k.stageText(int(s), comparedConstants) + "\n";
  }
  f += "void main() {\n" + body(-1, "gl_FragCoord.xy");
  f += "  kx_fragColor = vec4(" + KXKernelInfo::stagePrefix(int(tail)) + "output, 1.0);\n";
  // A kept stage runs once, at the pixel: its output still holds its value.
  for (size_t k = 0; k < plan.keptStages.size(); ++k) {
    f += "  kx_keptColor" + std::to_string(k) + " = vec4(" + KXKernelInfo::stagePrefix(plan.keptStages[k]) +
         "output, 1.0);\n";
  }
  f += "}\n";
  return f;
}

int KXFusionPlan::visit(KXFilter& filter, KXContext& context, KXSize outputSize) {
  for (size_t i = 0; i < stages.size(); ++i) {
    if (stages[i].filter == &filter) return int(i);
  }
  filter.visiting_ = true;
  visited_.push_back(&filter);
  filter.ensureLayout();
  // A filter whose kernel did not load draws nothing: no chain runs through it (only a chain planned
  // ahead can meet one, as the tail an alternative of a select ends).
  if (!filter.kernel_) {
    failed_ = true;
    return -1;
  }
  // A remapping filter opens a region: the chain behind it runs at the positions it samples.
  const bool remaps = filter.kernel_->remaps;
  int region = -1;
  if (remaps) {
    region = int(regionStages_.size());
    regionStages_.push_back(-1);
    openRegions_.push_back(region);
  }
  const size_t inputCount = filter.inputs_.size();
  // Slots are filled after the inputs are visited; remember them locally first.
  size_t firstSlot = inputSlots.size();
  inputSlots.resize(inputSlots.size() + inputCount, Slot{Slot::Leaf, 0});
  // As in the stage's own pass, its first picture input decides where it reads: a stage value or a
  // leaf of the output's size at the pixel, a leaf of another size through the stage's scaler.
  bool primaryFound = false;
  bool mapped = false;
  std::array<float, 4> map{1.0f, 1.0f, 0.0f, 0.0f};
  for (size_t i = 0; i < inputCount && !failed_; ++i) {
    KXDrawable* input = resolve(filter.inputs_[i].get(), context);
    KXFilter* source = input ? input->asFilter() : nullptr;
    if (!mapped) {
      int known = -1;
      for (size_t s = 0; source && s < stages.size(); ++s) {
        if (stages[s].filter == source) known = int(s);
      }
      if (known >= 0) {
        // A stage already in the plan runs at the positions of its own region: only a stage of the
        // same region can read its value (a remapping stage's input runs in a region of its own).
        if (remaps || stages[size_t(known)].region != currentRegion()) {
          failed_ = true;
          const uint64_t shape = (uint64_t(0x5a3eu) << 48) ^ (uint64_t(filter.kernel_->id) << 8) ^ uint64_t(known);
          if (!ahead_ && !context.reportedUnfusedChain(shape)) {
            context.reportUnfusedChain(shape, "Kestrix: a chain of pointwise filters ending in " + filter.name_ +
                                                  " did not fuse: one of its filters is read both at the pixel and "
                                                  "at positions a remapping filter samples; its filters draw one pass each");
          }
          return -1;
        }
        inputSlots[firstSlot + i] = Slot{Slot::Stage, known};
        primaryFound = true;
        continue;
      }
      // A filter that keeps its own picture joins at the pixel only (its picture is written there).
      const bool kept = source && source->keepsItsOwnPicture_;
      if (source && stages.size() + 1 < kMaxStages && (!kept || keptStages.size() < kMaxKeptPictures) &&
          source->joinsReadersPass(context, !openRegions_.empty())) {
        int stage = visit(*source, context, outputSize);
        if (stage < 0) return -1;
        if (kept) keptStages.push_back(stage);
        inputSlots[firstSlot + i] = Slot{Slot::Stage, stage};
        primaryFound = true;
        continue;
      }
      if (kept && !openRegions_.empty() && !ahead_) filter.reportUnfusableSource(context, *source, true);
    }
    // A drawable read by several stages is drawn once for the walk.
    std::shared_ptr<KXImage> image;
    for (size_t l = 0; input && l < leafSources_.size() && !image; ++l) {
      if (leafSources_[l] == input) image = leaves[l];
    }
    if (!image && ahead_) {
      // Planned ahead: the picture as it stands, or no plan.
      image = input ? input->pictureWithoutDrawing(context) : context.blackImage();
      if (!image) {
        failed_ = true;
        return -1;
      }
    }
    if (!image) image = input ? input->drawWithContext(context) : context.blackImage();
    if (!image) image = context.blackImage();
    if (!image) {
      failed_ = true;
      return -1;
    }
    if (!primaryFound && !image->isConstantColor()) {
      primaryFound = true;
      if (image->dimensions() != outputSize) {
        map = filter.scaler_ ? filter.scaler_->inputMap(image->dimensions(), outputSize)
                             : KXScalerFill().inputMap(image->dimensions(), outputSize);
        mapped = map != std::array<float, 4>{1.0f, 1.0f, 0.0f, 0.0f};
      }
    }
    int leaf = -1;
    for (size_t l = 0; l < leaves.size(); ++l) {
      if (leaves[l] == image) leaf = int(l);
    }
    if (leaf < 0) {
      if (leaves.size() >= kMaxLeaves) {
        failed_ = true;
        const uint64_t shape = (uint64_t(0x1eafu) << 48) ^ (uint64_t(filter.kernel_->id) << 8) ^ uint64_t(stages.size());
        if (ahead_ || context.reportedUnfusedChain(shape)) return -1;
        context.reportUnfusedChain(
            shape,
            "Kestrix: a chain of pointwise filters ending in " + filter.name_ + " did not fuse: it reads more than " +
                std::to_string(kMaxLeaves) + " images that are not part of the chain; its filters draw one pass each");
        return -1;
      }
      leaf = int(leaves.size());
      leaves.push_back(std::move(image));
      leafSources_.push_back(input);
      leafLinear.push_back(false);
    }
    // Read between pixels: through a map, or at a remapping stage's sample positions.
    if (mapped || !openRegions_.empty()) leafLinear[size_t(leaf)] = true;
    inputSlots[firstSlot + i] = Slot{Slot::Leaf, leaf};
  }
  if (failed_) return -1;
  if (mapped) {
    // Inputs read before the map was known were leaves or constants; only leaves are read through it.
    for (size_t i = 0; i < inputCount; ++i) {
      const Slot& slot = inputSlots[firstSlot + i];
      if (slot.kind == Slot::Leaf) leafLinear[size_t(slot.index)] = true;
    }
  }
  if (remaps) openRegions_.pop_back();
  stages.push_back(Stage{&filter, firstSlot, mapped, map, currentRegion()});
  if (remaps) regionStages_[size_t(region)] = int(stages.size() - 1);
  return int(stages.size() - 1);
}

void KXFusionPlan::refuseForThisFrame(const KXContext& context) {
  for (KXFilter* filter : visited_) filter->fusionRefusedFrame_ = context.frameNumber();
}

bool KXFusionPlan::build(KXFilter& tail, KXContext& context, KXSize outputSize) {
  failed_ = false;
  outputSize_ = outputSize;
  if (visit(tail, context, outputSize) < 0 || stages.size() < 2) return false;
  computeSignature(context);
  specialised.clear();
  if (context.isSpecialisationEnabled()) {
    candidates_.clear();
    deadMakingSettings(candidates_);
    specialisationFor(context, candidates_);
  }
  signatureHash = hashWords(signature);
  key.clear();
  key.push_back(context.dimensionsVersion());
  key.push_back(signatureHash);
  for (const auto& stage : stages) {
    key.push_back(stage.filter->paramVersion_);
    if (!stage.mapped) continue;
    for (float value : stage.map) {
      uint32_t bits = 0;
      static_assert(sizeof bits == sizeof value);
      std::memcpy(&bits, &value, sizeof bits);
      key.push_back(bits);
    }
  }
  for (const auto& leaf : leaves) key.push_back(leaf->contentId());
  return true;
}

bool KXFusionPlan::buildAhead(KXFilter& tail, KXContext& context, KXSize outputSize, const KXChoice& choice,
                              size_t index) {
  failed_ = false;
  outputSize_ = outputSize;
  ahead_ = true;
  aheadChoice_ = &choice;
  aheadIndex_ = index;
  const bool walked = visit(tail, context, outputSize) >= 0 && stages.size() >= 2;
  ahead_ = false;
  aheadChoice_ = nullptr;
  if (!walked) return false;
  computeSignature(context);
  specialised.clear();
  signatureHash = generalSignatureHash;
  return true;
}

bool KXFusionPlan::requestAhead(KXContext& context) {
  auto& cache = context.fusedPrograms();
  const auto it = cache.find(signatureHash);
  if (it != cache.end() && it->second->signature == signature) return false;
  requestBuild(context, signatureHash, true);
  return true;
}

KXDrawable* KXFusionPlan::resolve(KXDrawable* input, const KXContext&) {
  // Nested selects end within a few steps; a loop of selects reads as black.
  for (int depth = 0; input && depth < 8; ++depth) {
    KXSelect* select = input->asSelect();
    if (!select) return input;
    const std::shared_ptr<KXChoice>& choice = select->choice();
    if (choice) {
      bool met = false;
      for (const auto& known : choices) met |= known == choice;
      if (!met) choices.push_back(choice);
    }
    input = choice && choice.get() == aheadChoice_ ? select->alternative(aheadIndex_) : select->selected();
  }
  return input && input->asSelect() ? nullptr : input;
}

void KXFusionPlan::computeSignature(const KXContext& context) {
  // Regions were numbered as they opened; from here on a stage names its remapping stage.
  for (auto& stage : stages) {
    if (stage.region >= 0) stage.region = regionStages_[size_t(stage.region)];
  }
  signature.clear();
  signature.push_back(uint64_t(context.workingFormat()) | (context.fusedStagesRoundAsStored() ? uint64_t(1) << 32 : 0));
  for (size_t s = 0; s < stages.size(); ++s) {
    const Stage& stage = stages[s];
    uint64_t target = 0;  // its render target, 0 for none
    for (size_t k = 0; k < keptStages.size(); ++k) {
      if (keptStages[k] == int(s)) target = k + 1;
    }
    signature.push_back(stage.filter->kernel_->id | (stage.mapped ? (uint64_t(1) << 40) : 0) |
                        (uint64_t(stage.region + 1) << 41) | (target << 56));
    for (size_t i = 0; i < stage.filter->inputs_.size(); ++i) {
      const Slot& slot = inputSlots[stage.firstSlot + i];
      uint64_t kind = slot.kind == Slot::Stage ? 1 : (leaves[size_t(slot.index)]->isConstantColor() ? 3 : 2);
      signature.push_back((kind << 32) | uint64_t(slot.index));
    }
  }
  generalSignatureHash = hashWords(signature);
}

void KXFusionPlan::deadMakingSettings(std::vector<Specialised>& out) const {
  for (size_t s = 0; s < stages.size(); ++s) {
    const KXFilter& filter = *stages[s].filter;
    const KXKernelInfo& k = *filter.kernel_;
    for (size_t c = 0; c < filter.controls_.size() && c < k.controls.size(); ++c) {
      // As the uniform would hold it; a negative zero stays a uniform (it is not the literal 0.0).
      const float value = float(filter.controls_[c]);
      if (value == 0.0f && std::signbit(value)) continue;
      if (k.comparedControls[c]) {
        if (c < 64 && value == std::floor(value) && std::fabs(value) <= 16.0f) {
          out.push_back(Specialised{int(s), int(c), value, true});
        }
      } else if (value == 0.0f || value == 1.0f) {
        out.push_back(Specialised{int(s), int(c), value, false});
      }
    }
  }
}

void KXFusionPlan::specialisationFor(KXContext& context, const std::vector<Specialised>& candidates) {
  specialised.clear();
  if (candidates.empty()) {
    heldSettings_ = 0;
    return;
  }
  // The specialised signature: the general one and the baked values.
  const size_t general = signature.size();
  for (const auto& candidate : candidates) {
    uint32_t bits = 0;
    std::memcpy(&bits, &candidate.value, sizeof bits);
    signature.push_back((uint64_t(0x5bec) << 48) | (uint64_t(candidate.comparisonsOnly) << 40) |
                        (uint64_t(candidate.stage) << 16) | uint64_t(candidate.control));
    signature.push_back(bits);
  }
  const uint64_t hash = hashWords(signature);
  const uint64_t now = context.frameNumber();
  if (hash != heldSettings_) {
    heldSettings_ = hash;
    heldSince_ = now;
  }
  // Built before: at once (a failed build leaves the general program drawing). Otherwise asked for once
  // held, and drawn from the first frame it is ready; the general program draws meanwhile.
  auto& cache = context.fusedPrograms();
  const auto it = cache.find(hash);
  KXFusedProgram* entry = it != cache.end() && it->second->signature == signature ? it->second.get() : nullptr;
  if (!entry && now - heldSince_ >= context.specialisationHoldFrames()) {
    specialised.assign(candidates.begin(), candidates.end());  // what the program is generated from
    entry = requestBuild(context, hash, false);
  }
  if (entry && entry->pending) {
    std::unique_ptr<KXProgram> built;
    if (context.takeBuiltProgram(entry->buildTicket, built)) {
      specialised.assign(candidates.begin(), candidates.end());
      adoptProgram(*entry, std::move(built));
    }
  }
  if (entry && !entry->pending && entry->program) {
    specialised.assign(candidates.begin(), candidates.end());
    entry->lastUsedFrame = now;
    return;
  }
  specialised.clear();
  signature.resize(general);
}

void KXFusionPlan::reset() {
  for (KXFilter* filter : visited_) filter->visiting_ = false;
  visited_.clear();
  stages.clear();
  inputSlots.clear();
  leaves.clear();
  leafSources_.clear();
  leafLinear.clear();
  keptStages.clear();
  keptTargets.clear();
  openRegions_.clear();
  regionStages_.clear();
  choices.clear();
  failed_ = false;
}

KXFusedProgram* KXFusionPlan::program(KXContext& context, bool* pending) {
  if (pending) *pending = false;
  auto& cache = context.fusedPrograms();
  auto it = cache.find(signatureHash);
  if (it != cache.end() && it->second->signature == signature) {
    KXFusedProgram& fused = *it->second;
    fused.lastUsedFrame = context.frameNumber();
    if (fused.pending) {
      std::unique_ptr<KXProgram> built;
      if (!context.takeBuiltProgram(fused.buildTicket, built)) {
        if (pending) *pending = true;
        return nullptr;
      }
      adoptProgram(fused, std::move(built));
    }
    return fused.program ? &fused : nullptr;
  }
  if (context.isInFusedProgramFallback() && context.buildsProgramsAhead()) {
    if (pending) *pending = true;
    return nullptr;
  }
  KXFusedProgram* fused = requestBuild(context, signatureHash, false);
  if (pending) *pending = fused->pending;
  return fused->program ? fused : nullptr;
}

KXFusedProgram* KXFusionPlan::requestBuild(KXContext& context, uint64_t hash, bool ahead) {
  auto& cache = context.fusedPrograms();
  auto it = cache.find(hash);
  if (it == cache.end() && cache.size() >= context.fusedProgramLimit()) {
    auto oldest = cache.begin();
    for (auto candidate = cache.begin(); candidate != cache.end(); ++candidate) {
      if (candidate->second->lastUsedFrame < oldest->second->lastUsedFrame) oldest = candidate;
    }
    context.gl().useProgram(0);  // GL may hand the deleted program's name to the next one
    if (oldest->second->program) context.forgetDrawnProgram(oldest->second->program->name());
    if (oldest->second->pending) context.abandonProgram(oldest->second->buildTicket);
    cache.erase(oldest);
    it = cache.end();
  } else if (it != cache.end() && it->second->pending) {
    context.abandonProgram(it->second->buildTicket);  // another signature of the same hash replaces it
  }
  auto fused = std::make_unique<KXFusedProgram>();
  fused->signature = signature;
  fused->lastUsedFrame = context.frameNumber();
  fused->bakedSettings = specialised.size();
  const bool halfTruncates = context.workingFormat() == KXPixelFormat::RGBA16F && context.halfFloatStoresTruncate();
  KXProgramBuilder::Job job;
  job.fragmentSource = generate(*this, context.workingFormat(), halfTruncates, context.fusedStagesRoundAsStored());
  job.what = "fused filter chain";
  // Drawn ahead (warming) or planned ahead, it waits behind what a frame is drawing without.
  job.ahead = ahead || context.isWarming();
  // The pass as drawFused draws it: the tail's output and the kept pictures, the leaves' textures.
  job.targets.push_back(stages.back().filter->outputFormat(context));
  for (int s : keptStages) job.targets.push_back(stages[size_t(s)].filter->outputFormat(context));
  job.targetSize = outputSize_;
  for (size_t i = 0; i < leaves.size(); ++i) {
    if (leaves[i]->isConstantColor()) continue;
    job.textures.push_back({"kx_leaf" + std::to_string(i), leaves[i]->dimensions(), leaves[i]->format(), bool(leafLinear[i])});
  }
  const std::string source = job.fragmentSource;
  fused->buildTicket = context.requestProgram(std::move(job));
  fused->pending = fused->buildTicket != 0;
  if (!fused->pending) adoptProgram(*fused, KXProgram::build(context.functions(), source, "fused filter chain"));
  KXFusedProgram* result = fused.get();
  if (it != cache.end()) {
    it->second = std::move(fused);
  } else {
    cache.emplace(hash, std::move(fused));
  }
  return result;
}

void KXFusionPlan::adoptProgram(KXFusedProgram& fused, std::unique_ptr<KXProgram> program) const {
  fused.pending = false;
  fused.program = program && program->isValid() ? std::move(program) : nullptr;
  if (!fused.program) {
    // Once per chain shape: the failed program stays in the cache under its signature.
    std::string names;
    for (const auto& stage : stages) names += (names.empty() ? "" : ", ") + stage.filter->name_;
    kxLog(KXLogLevel::Warning, "Kestrix: a chain of pointwise filters (" + names +
                                   ") did not fuse: its fused program did not build; its filters draw one pass each");
    return;
  }
  KXProgram& p = *fused.program;
  for (size_t i = 0; i < leaves.size(); ++i) fused.leafLocations.push_back(p.uniformLocation("kx_leaf" + std::to_string(i)));
  for (size_t s = 0; s < stages.size(); ++s) {
    const KXKernelInfo& k = *stages[s].filter->kernel_;
    const std::string prefix = KXKernelInfo::stagePrefix(int(s));
    std::vector<KXGLint> controls;
    for (const auto& n : k.controls) controls.push_back(p.uniformLocation(prefix + n));
    std::vector<KXGLint> vectors;
    for (const auto& n : k.vectors) vectors.push_back(p.uniformLocation(prefix + n));
    fused.controlLocations.push_back(std::move(controls));
    fused.vectorLocations.push_back(std::move(vectors));
  }
  fused.contextDimensions = p.uniformLocation("kx_contextDimensions");
  for (size_t s = 0; s < stages.size(); ++s) {
    fused.coordMapLocations.push_back(stages[s].mapped ? p.uniformLocation("kx_coordMap" + std::to_string(s)) : -1);
  }
}
