// InappReview: reports that the rating prompt was shown.
#pragma once

namespace Corvantis::Core {

class InappReview {
 public:
  InappReview() = delete;

  /// Sends the backend event "prompt_ratings" without parameters (ungated); nothing else.
  static void Show();
};

}  // namespace Corvantis::Core
