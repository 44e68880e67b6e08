// The rating prompt's report goes through the analytics facade's backend client.
#include "core/inapp_review.h"

#include "core/analytics.h"

namespace Corvantis::Core {

void InappReview::Show() { Analytics::LogFirebase(Analytics::Name(Analytics::FB_EVENT::prompt_ratings)); }

}  // namespace Corvantis::Core
