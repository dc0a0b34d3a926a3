// The description of Mv6n.aaxplugin: one effect with a mono, a stereo and a 5.1 component, its
// meters and the procedures that make its instance objects. The description makes no instance.
#pragma once

#include "AAXResult.h"
#include "AAXStemFormat.h"
#include "ICollection.h"
#include "IComponentDescriptor.h"
#include "IEffectDescriptor.h"

namespace aaxmivo {

// The identifier the effect is added under: "com." + maker word + ".aax." + product id.
inline constexpr const char* kEffectId = "com.brannock.aax.Mv6n";

// Fills the host's collection: the effect (when the host gives a descriptor and the description
// succeeds), then in every case the manufacturer name, both package names and the package version.
// Result: kSuccess; kErrorNullObject without a collection, without an effect descriptor, or when
// DescribeEffect fails; otherwise a failure code answered to AddEffect. Failed checks are reported
// to the host's assertion service. Host thread.
mivoaax::Result GetEffectDescriptions(mivoaax::ICollection* collection);

// Fills one effect descriptor: name, category, the three components, the create procedures and
// the 14 meter descriptions. Result: kSuccess, or kErrorNullObject when the host gives no
// component descriptor or no property map for a meter (the meters before it stay added).
mivoaax::Result DescribeEffect(mivoaax::IEffectDescriptor& effect);

// Fills one component descriptor for `inStemFormat`: audio fields, meters, private data, the
// property map and the render procedure. A stem format other than mono, stereo and 5.1 is reported
// to the host's assertion service and gets its audio fields and private data only: no meters, no
// properties and no render procedure.
void DescribeStemFormat(mivoaax::StemFormat inStemFormat, mivoaax::IComponentDescriptor& component);

} // namespace aaxmivo
