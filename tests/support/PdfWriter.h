#pragma once
// Small PDF documents written as text, with a correct cross-reference
// table, for the reader's tests, the benchmarks and the fuzz seeds.

#include <cstdio>
#include <string>
#include <vector>

struct TPdfPage {
    double Width = 0;     // media box, in points
    double Height = 0;
    std::string Content;  // the page's content stream
    int Rotate = 0;
    std::string Resources = "<< >>";
};

// Objects beyond the pages (forms, images), each "N 0 obj ... endobj" text
// after the first 2 + 2 * pages objects; `extra` holds their bodies in order.
inline std::string WritePdf(const std::vector<TPdfPage>& pages, const std::vector<std::string>& extra = {})
{
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        const TPdfPage& p = pages[i];
        char box[128];
        std::snprintf(box, sizeof box, "[0 0 %g %g]", p.Width, p.Height);
        object("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) + " /Rotate " + std::to_string(p.Rotate) +
               " /Resources " + p.Resources + " /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
        object("<< /Length " + std::to_string(p.Content.size()) + " >>\nstream\n" + p.Content + "\nendstream");
    }
    for (const std::string& body : extra)
        object(body);
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}
