/*
 * Turns the service's XML answers into search matches and film details, and builds the request
 * addresses. Each reader loads the raw bytes into a TVellXML document through ServiceRoot, which
 * hands back the root only under the service's top element, and then walks children by position. A
 * film's details become one description made of fixed sections that always appear, even when
 * empty. HTML entities are decoded once over that whole text. The name gets "(year)" appended when
 * the release date has a non-blank year.
 */
#include "plugins/moviqa/MovieAnswers.h"

#include "platform/stream.h"
#include "platform/text.h"
#include "plugins/moviqa/xml/VellXML.h"
#include "toolkit/SearchInfo.h"
#include "toolkit/VellPack.h"

namespace hx::moviqa {

namespace {

// The answer's top element when it is the service's; nullptr for anything else.
TXMLItem* ServiceRoot(TVellXML& document, std::string_view answer) {
    TMemoryStream stream;
    stream.WriteBuffer(answer.data(), answer.size());
    // Rewinds after writing, since the load reads from the current position, which WriteBuffer
    // left at the end.
    stream.SetPosition(0);
    document.LoadFromStreamWithFallback(stream);
    // The name comparison is exact, so a root spelled in lower case gives no root.
    return document.Root().Name() == u"OpenSearchDescription" ? &document.Root() : nullptr;
}

// The part of a "released" date before its first "-".
std::u16string YearOf(std::u16string released) { return FetchPart(released, u"-", false); }

// The texts of the attribute of every child, joined by ", ".
std::u16string JoinAttributes(TXMLItem* parent, std::u16string_view attribute) {
    std::u16string joined;
    // A null parent gives an empty text. The separator depends on the text so far, so an empty
    // first attribute is followed by no ", ".
    for (int i = 0; parent && i < parent->Count(); ++i) {
        if (!joined.empty()) joined += u", ";
        joined += parent->Items(i).ParamAsVariant(attribute);
    }
    return joined;
}

struct TPeople {
    std::u16string Cast;  // one line per actor
    std::u16string Directors;
    std::u16string Writers;
};

TPeople ReadPeople(TXMLItem* cast) {
    TPeople people;
    const auto append = [](std::u16string& list, const std::u16string& name) {
        if (!list.empty()) list += u", ";
        list += name;
    };
    for (int i = 0; cast && i < cast->Count(); ++i) {
        const TXMLItem& person = cast->Items(i);
        const std::u16string job = person.ParamAsVariant(u"job");
        // Jobs compare exactly, so "actor" and every other job are skipped; an actor with name D
        // and character E adds "     D  ...  E\r\n".
        if (job == u"Actor")
            people.Cast += u"     " + person.ParamAsVariant(u"name") + u"  ...  " + person.ParamAsVariant(u"character") + u"\r\n";
        else if (job == u"Director") append(people.Directors, person.ParamAsVariant(u"name"));
        else if (job == u"Screenplay") append(people.Writers, person.ParamAsVariant(u"name"));
    }
    return people;
}

}  // namespace

std::vector<TMovieMatch> ReadSearchAnswer(std::string_view answer) {
    TVellXML document;
    std::vector<TMovieMatch> matches;
    TXMLItem* root = ServiceRoot(document, answer);
    TXMLItem* movies = root ? root->FindItem(u"movies") : nullptr;
    // Every child counts as a match whatever its tag, in document order.
    for (int i = 0; movies && i < movies->Count(); ++i) {
        TXMLItem& match = movies->Items(i);
        const std::u16string year = YearOf(match.GetItemText(u"released", u""));
        // A missing released gives "Name ()", and "1979-05-25" gives "Name (1979)".
        matches.push_back({match.GetItemText(u"name", u"") + u" (" + year + u")", match.GetItemText(u"id", u"-1")});
    }
    return matches;
}

std::optional<TMovieDetails> ReadMovieDetails(std::string_view answer) {
    TVellXML document;
    TXMLItem* root = ServiceRoot(document, answer);
    TXMLItem* movie = root ? root->FindItem(u"movies.movie") : nullptr;
    if (!movie) return std::nullopt;
    const auto text = [movie](const char16_t* name) { return movie->GetItemText(name, u""); };
    const std::u16string year = YearOf(text(u"released"));
    const TPeople people = ReadPeople(movie->FindItem(u"cast"));

    TMovieDetails details;
    // Entities are decoded once over the assembled text, after the parser has resolved XML
    // references, so escaped markup in the overview comes out as markup.
    details.Description = DecodeHTMLEntities(
        text(u"runtime") + u" min - Rating: " + text(u"rating") + u" - Genres: " +
        JoinAttributes(movie->FindItem(u"categories"), u"name") + u"\r\n\r\n" + text(u"overview") +
        u"\r\n\r\nTrailer: " + text(u"trailer") + u"\r\n\r\nDirector: " + people.Directors +
        u"\r\nScreenplay: " + people.Writers + u"\r\n\r\nCast: \r\n" + people.Cast);
    details.Name = DecodeHTMLEntities(text(u"name"));
    // A date such as " -01" yields a blank year, and then no "(year)" is added.
    if (!Trim(year).empty()) details.Name += u" (" + year + u")";
    details.Keywords = MakeKeywords(details.Name);
    // Taken without HTML decoding, unlike the name and the description.
    details.SourceURL = text(u"url");
    if (const TXMLItem* image = movie->FindItem(u"images.image")) details.PictureURL = image->ParamAsVariant(u"url");
    return details;
}

std::u16string SearchAddress(std::u16string_view service, std::u16string_view apiKey, std::u16string_view query) {
    return std::u16string(service) + u"/2.1/Movie.search/en/xml/" + std::u16string(apiKey) + u"/" + std::u16string(query);
}

std::u16string DetailAddress(std::u16string_view service, std::u16string_view apiKey, std::u16string_view id) {
    return std::u16string(service) + u"/2.1/Movie.getInfo/en/xml/" + std::u16string(apiKey) + u"/" + EncodePathSegment(id);
}

std::u16string EncodePathSegment(std::u16string_view text) {
    return PercentEncode(ToUtf8(text), "-._~");
}

}  // namespace hx::moviqa
