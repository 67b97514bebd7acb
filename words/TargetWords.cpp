#include "TargetWords.h"

#include "DecimalText.h"
#include "PrintableText.h"

namespace korvanel {

std::string spanRangeText(const Span &span)
{
    return "pan 0 to " + shortDecimalText(span.pan) + ", tilt 0 to " + shortDecimalText(span.tilt) +
           " degrees";
}

std::string noSuchTargetText(const NoSuchTarget &unknown)
{
    std::string line = "no target \"" + printable(unknown.name) + "\"";
    if (unknown.known.empty())
        return line + "; no targets are saved";
    line += "; the targets are: ";
    for (std::size_t i = 0; i < unknown.known.size(); ++i)
        line += (i ? ", " : "") + printable(unknown.known[i]);
    return line;
}

} // namespace korvanel
