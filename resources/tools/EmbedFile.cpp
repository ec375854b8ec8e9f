// Turns a file into a C++ source that defines its bytes and their count:
//   const unsigned char <symbol>[]; const size_t <symbol>Size;
// in the given namespace. A header of the embedding library declares them.
//
// Usage: EmbedFile <input> <output.cpp> <namespace> <symbol>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf (stderr, "usage: %s <input> <output.cpp> <namespace> <symbol>\n", argv[0]);
        return 2;
    }

    std::ifstream in (argv[1], std::ios::binary);
    if (! in)
    {
        std::fprintf (stderr, "could not read %s\n", argv[1]);
        return 1;
    }
    const std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    const std::string ns = argv[3], symbol = argv[4];
    std::string text;
    text.reserve (bytes.size() * 4 + 512);
    text += "// Generated at build time from " + std::string (argv[1]) + "\n";
    text += "#include <cstddef>\n\nnamespace " + ns + "\n{\n";
    text += "extern const unsigned char " + symbol + "[];\n";
    text += "extern const std::size_t " + symbol + "Size;\n\n";
    text += "alignas (16) const unsigned char " + symbol + "[] = {\n";
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        text += std::to_string (static_cast<unsigned> (bytes[i]));
        text += (i % 24 == 23) ? ",\n" : ",";
    }
    if (bytes.empty())
        text += "0";
    text += "\n};\n\nconst std::size_t " + symbol + "Size = " + std::to_string (bytes.size()) + ";\n}\n";

    const std::string temporary = std::string (argv[2]) + ".tmp";
    std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (! out || std::rename (temporary.c_str(), argv[2]) != 0)
    {
        std::fprintf (stderr, "could not write %s\n", argv[2]);
        std::remove (temporary.c_str());
        return 1;
    }
    return 0;
}
