/*
 * Queues the building of shader programs for a fixed list of filter types, so that they need not
 * wait for a first draw. The entry point checks the context, then a template makes one filter of
 * each listed type and asks it to prepare its programs. A type left off the list is not queued
 * from here.
 */
#include "app/modules/filters/VexelFilterPrograms.h"

#include "app/modules/filters/VexelFilterColorizer.h"
#include "app/modules/filters/VexelFilterColorizerHueMod.h"
#include "app/modules/filters/VexelFilterKaleidoscope.h"
#include "app/modules/filters/VexelFilterKeyer.h"
#include "app/modules/filters/VexelFilterLayer.h"
#include "app/modules/filters/VexelFilterOscillator.h"
#include "app/modules/filters/VexelFilterOutputCRT.h"
#include "app/modules/filters/VexelFilterOutputLCD.h"
#include "app/modules/filters/VexelFilterOutputLEDWall.h"
#include "app/modules/filters/VexelFilterOutputLEDWallAlt.h"
#include "app/modules/filters/VexelFilterProcessor.h"
#include "app/modules/filters/VexelFilterShaper.h"
#include "app/modules/filters/VexelFilterPassThrough.h"
#include "app/modules/filters/VexelFilterTrails.h"
#include "app/modules/filters/VexelFilterYUVCombiner.h"
#include "engine/render/HZXFilterAttenuverter.h"
#include "engine/render/HZXFilterAverage2.h"
#include "engine/render/HZXFilterAverage3.h"
#include "engine/render/HZXFilterComparator.h"
#include "engine/render/HZXFilterComponentSeparator.h"
#include "engine/render/HZXFilterCrossfader.h"
#include "engine/render/HZXFilterMax3.h"
#include "engine/render/HZXFilterOutput.h"
#include "engine/render/video_in/HZXFilterCameraYUV.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilterConvertFromSRGB.h"
#include "platform/kestrix/KXFilterConvertToSRGB.h"
#include "platform/kestrix/KXFilterFader.h"
#include "platform/kestrix/KXFilterMaxComponent.h"
#include "platform/kestrix/KXFilterTransform.h"

namespace {

// The fold over the comma operator runs left to right, so the order of the template arguments is
// the order of the requests. The filters are temporaries of one full expression: their handles
// last until the final request is made and are then dropped, as only the request matters here.
template <class... Filters>
void prepare(const std::shared_ptr<KXContext>& context) {
  (KXFilter::filterWithContext<Filters>(context)->prepareProgramsAhead(), ...);
}

}  // namespace

// Takes the context as a shared pointer because each filter is created with it.
void VexelFilterPrograms::prepareAhead(const std::shared_ptr<KXContext>& context) {
  // The null test has to come first, since the second test calls through the pointer. Returning
  // here also avoids creating filters for nothing.
  if (!context || !context->buildsProgramsAhead()) return;
  // Roughly from the kinds most patches draw to those few do.
  prepare<KXFilterConvertToSRGB, HZXFilterOutput, KXFilterFader, VexelFilterOscillator, VexelFilterShaper,
          VexelFilterColorizer, VexelFilterColorizerHueMod, VexelFilterKeyer, HZXFilterComponentSeparator,
          VexelFilterLayer, VexelFilterYUVCombiner, HZXFilterMax3, VexelFilterKaleidoscope, VexelFilterTrails,
          VexelFilterPassThrough,          KXFilterTransform, HZXFilterCrossfader, VexelFilterProcessor, HZXFilterAttenuverter, HZXFilterComparator,
          HZXFilterAverage2, HZXFilterAverage3, KXFilterMaxComponent, KXFilterConvertFromSRGB, HZXFilterCameraYUV,
          VexelFilterOutputLCD, VexelFilterOutputCRT, VexelFilterOutputLEDWall, VexelFilterOutputLEDWallAlt>(context);
}
