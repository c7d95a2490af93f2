/*
 * Constructs the base exception: message_ first, then its UTF-8 copy.
 */
#include "platform/exceptions.h"

#include "platform/text.h"

namespace hx {

Exception::Exception(std::u16string message)
    : message_(std::move(message)), what_(ToUtf8(message_)) {}

}  // namespace hx
