#pragma once

namespace mk {

enum class TextAlignment { Left, Right, Center, Justified, Natural };

}  // namespace mk
