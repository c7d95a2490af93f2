/*
 * Turns an exception into an error class and code by trying casts in a fixed order, and the first
 * match decides. EBxException and its subclasses keep their ErrorCode, EInOutError keeps its own,
 * and every other class gets 0.
 */
#include "plugins/boxspill/archive/BxExcept.h"

namespace hx {

TBxErrorInfo BxClassifyException(const std::exception& e) noexcept {
    if (const auto* bx = dynamic_cast<const EBxException*>(&e))
        return {TBxErrorClass::ecBoxspill, bx->ErrorCode};
    if (const auto* io = dynamic_cast<const EInOutError*>(&e))
        return {TBxErrorClass::ecInOutError, io->ErrorCode};
    if (dynamic_cast<const EFilerError*>(&e)) return {TBxErrorClass::ecFilerError, 0};
    if (dynamic_cast<const EFOpenError*>(&e)) return {TBxErrorClass::ecFileOpenError, 0};
    if (dynamic_cast<const EFCreateError*>(&e)) return {TBxErrorClass::ecFileCreateError, 0};
    return {TBxErrorClass::ecOther, 0};
}

}  // namespace hx
