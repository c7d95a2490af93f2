// Rules of Windows file names that hold on every build.
#include "platform/files.h"
#include "platform/text.h"

namespace hx {

bool IsDeviceName(std::u16string_view name) {
    // Only the part before the first dot counts and trailing spaces are dropped, so "nul.txt" and
    // "COM1 .x" match.
    std::u16string_view base = name.substr(0, name.find(u'.'));
    while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
    const std::u16string upper = AsciiUpperCase(base);
    if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL") return true;
    // COM and LPT need exactly one digit from 1 to 9: "COM0" and "COM10" are not devices.
    return upper.size() == 4 && (upper.starts_with(u"COM") || upper.starts_with(u"LPT")) &&
           upper[3] >= u'1' && upper[3] <= u'9';
}

std::u16string TemporaryFileName(const std::u16string& folder, const std::u16string& prefix, unsigned number) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string name = folder;
    if (!name.empty() && name.back() != u'\\') name += u'\\';
    name += prefix;
    std::u16string digits;
    // Only the low 16 bits are used, with bit 0 forced on so the number is never zero, and no
    // leading zeros are written: 0x00A2 gives "A3".
    for (unsigned n = (number & 0xFFFF) | 1; n; n >>= 4) digits.insert(digits.begin(), kHex[n & 15]);
    return name + digits + u".TMP";
}

}  // namespace hx
