#include "TargetWords.h"

#include "ArgumentWords.h"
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
    std::string targets = "the targets are: ";
    for (std::size_t i = 0; i < unknown.known.size(); ++i)
        targets += (i ? ", " : "") + printable(unknown.known[i]);
    const std::string meant =
        didYouMeanText(unknown.name, {unknown.known.begin(), unknown.known.end()});
    if (meant.empty())
        return line + "; " + targets;
    return line + meant + " (" + targets + ")";
}

} // namespace korvanel
