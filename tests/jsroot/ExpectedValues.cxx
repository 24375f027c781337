/*
 * Turns a graph of objects into JSON text. AddKey numbers the keyed object and empties a queue:
 * Describe lists the members of each object taken from it, and Ref numbers and queues whatever
 * those members point to. An object is known by its address, so it must stay alive and in place
 * between calls to AddKey. Save prints what has been gathered, so it belongs after the calls to
 * AddKey and AddStreamer.
 */
#include "ExpectedValues.h"

#include "TClass.h"
#include "TDataMember.h"
#include "TMemberInspector.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TPolyMarker3D.h"
#include "TStreamerElement.h"
#include "TStreamerInfo.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <memory>

namespace {

const unsigned kStreamedBitsMask = ~(0x01000000u | 0x02000000u); // kIsOnHeap and kNotDeleted are not written

// The items must already be JSON text, as nothing is quoted here. No items give "[]".
std::string List(const std::vector<std::string> &items)
{
   std::string out = "[";
   for (size_t i = 0; i < items.size(); i++) out += (i ? "," : "") + items[i];
   return out + "]";
}

// With n zero the values are not touched, so an empty line or marker may have a null point array.
template <typename T>
std::string Numbers(const T *values, int n)
{
   std::vector<std::string> items;
   for (int i = 0; i < n; i++) items.push_back(JsonNumber((double)values[i]));
   return List(items);
}

// Where ShowMembers says a member of an object is ("*fPad" and "fX[4]" are fPad and fX).
class MemberAddress : public TMemberInspector {
   std::string fWanted;
   const void *fAddress = nullptr;
   std::string fDims;

public:
   // The search runs inside the constructor, so the address and dimensions are ready as soon as
   // the object exists. A name that is not shown leaves the address null.
   MemberAddress(TObject *obj, const char *name) : fWanted(name)
   {
      char parent[1] = "";
      obj->ShowMembers(*this, parent);
   }
   void Inspect(TClass *, const char *, const char *name, const void *addr) override
   {
      std::string member = name[0] == '*' ? name + 1 : name;
      std::string dims;
      size_t bracket = member.find('[');
      if (bracket != std::string::npos) {
         dims = member.substr(bracket);
         member.erase(bracket);
      }
      // The first match wins. A class that shows its own members before those of its base, as Y
      // does in the stream tests, thus yields the derived member when both have the same name.
      if (member == fWanted && !fAddress) {
         fAddress = addr;
         fDims = dims;
      }
   }
   const void *Address() const { return fAddress; }
   // Number of elements of a fixed array member ("[4]" gives 4), 1 otherwise.
   int Length() const
   {
      // Dimensions multiply: "[2][3]" gives 2 * 3 = 6, as atoi stops at each closing bracket.
      int n = 1;
      for (size_t at = fDims.find('['); at != std::string::npos; at = fDims.find('[', at + 1))
         n *= std::atoi(fDims.c_str() + at + 1);
      return n;
   }
};

// The index counts elements of T, not bytes, so T must have the width of the member in memory.
template <typename T>
double ValueAt(const void *addr, int i = 0)
{
   return (double)static_cast<const T *>(addr)[i];
}

// The value of a number of the given framework type name at addr.
double Number(const std::string &type, const void *addr, int i = 0)
{
   // Types arrive as text, so both the framework's name and the plain C++ name are matched. An
   // unlisted name falls through to NaN, which JsonNumber prints as null.
   if (type == "Int_t" || type == "int") return ValueAt<Int_t>(addr, i);
   if (type == "UInt_t" || type == "unsigned int") return ValueAt<UInt_t>(addr, i);
   if (type == "Short_t" || type == "short" || type == "Color_t" || type == "Style_t" || type == "Width_t")
      return ValueAt<Short_t>(addr, i);
   if (type == "Float_t" || type == "float" || type == "Size_t") return ValueAt<Float_t>(addr, i);
   if (type == "Double_t" || type == "double") return ValueAt<Double_t>(addr, i);
   if (type == "Bool_t" || type == "bool") return ValueAt<Bool_t>(addr, i);
   if (type == "Long64_t") return ValueAt<Long64_t>(addr, i);
   if (type == "Char_t" || type == "char") return ValueAt<Char_t>(addr, i);
   return std::nan("");
}

} // namespace

std::string JsonString(const std::string &s)
{
   std::string out = "\"";
   char esc[8];
   for (unsigned char c : s) {
      if (c == '"' || c == '\\') {
         out += '\\';
         out += (char)c;
      } else if (c < 0x20 || c >= 0x7f) {
         std::snprintf(esc, sizeof(esc), "\\u%04x", c);
         out += esc;
      } else {
         out += (char)c;
      }
   }
   return out + "\"";
}

std::string JsonNumber(double value)
{
   // JSON has no NaN, hence null. Seventeen significant digits are enough to read back the same
   // double: 0.1 is printed as 0.10000000000000001.
   if (std::isnan(value)) return "null";
   char text[40];
   std::snprintf(text, sizeof(text), "%.17g", value);
   return text;
}

void ExpectedValues::AddKey(const char *name, int cycle, const TObject *obj)
{
   int id = Id(obj);
   // The queue is worked until empty instead of recursing through references, so long chains of
   // objects do not deepen the stack. If the object was reached from an earlier key, nothing is
   // pending and only its id is reused.
   while (!fPending.empty()) {
      const TObject *next = fPending.front();
      fPending.erase(fPending.begin());
      // Describing adds the objects it refers to: fill a copy, the vector may move.
      Object described = fObjects[fIds[next]];
      Describe(next, described);
      fObjects[fIds[next]] = described;
   }
   fKeys.push_back("{\"name\":" + JsonString(name) + ",\"cycle\":" + std::to_string(cycle) + ",\"class\":" +
                   JsonString(obj->ClassName()) + ",\"object\":" + std::to_string(id) + "}");
}

// The id is the object's index in fObjects, so the entry is appended in the same step. It exists
// before the object is described, so a reference back to an object still in progress finds its id
// and cycles end.
int ExpectedValues::Id(const TObject *obj)
{
   auto it = fIds.find(obj);
   if (it != fIds.end()) return it->second;
   int id = (int)fObjects.size();
   fIds[obj] = id;
   fObjects.emplace_back();
   fObjects.back().cls = obj->ClassName();
   fPending.push_back(obj);
   return id;
}

std::string ExpectedValues::Ref(const TObject *obj)
{
   return obj ? "{\"ref\":" + std::to_string(Id(obj)) + "}" : "{\"ref\":null}";
}

// Bits 24 and 25 are masked out: 0x03000008 in memory is listed as 8.
void ExpectedValues::DescribeTObject(const TObject *obj, Object &out)
{
   out.members.emplace_back("fUniqueID", JsonNumber(obj->GetUniqueID()));
   out.members.emplace_back("fBits", JsonNumber(obj->GetBits() & kStreamedBitsMask));
}

void ExpectedValues::Describe(const TObject *obj, Object &out)
{
   if (const TObjArray *array = dynamic_cast<const TObjArray *>(obj)) {
      std::vector<std::string> refs;
      // The loop counts from zero and adds the lower bound back: with lower bound 5 and the last
      // object at 7, it visits 5, 6 and 7. Empty slots in between become null references, so
      // positions are kept.
      for (int i = 0; i <= array->GetAbsLast(); i++) refs.push_back(Ref(array->UncheckedAt(i + array->LowerBound())));
      out.members.emplace_back("arr", List(refs));
      return;
   }
   if (const TPolyLine3D *line = dynamic_cast<const TPolyLine3D *>(obj)) {
      DescribeTObject(obj, out);
      out.members.emplace_back("fLineColor", JsonNumber(line->GetLineColor()));
      out.members.emplace_back("fLineStyle", JsonNumber(line->GetLineStyle()));
      out.members.emplace_back("fLineWidth", JsonNumber(line->GetLineWidth()));
      out.members.emplace_back("fN", JsonNumber(line->Size()));
      // Each point takes three values, x, y and z.
      out.members.emplace_back("fP", Numbers(line->GetP(), 3 * line->Size()));
      out.members.emplace_back("fOption", JsonString(line->GetOption()));
      return;
   }
   if (const TPolyMarker3D *marker = dynamic_cast<const TPolyMarker3D *>(obj)) {
      DescribeTObject(obj, out);
      out.members.emplace_back("fMarkerColor", JsonNumber(marker->GetMarkerColor()));
      out.members.emplace_back("fMarkerStyle", JsonNumber(marker->GetMarkerStyle()));
      out.members.emplace_back("fMarkerSize", JsonNumber(marker->GetMarkerSize()));
      out.members.emplace_back("fN", JsonNumber(marker->Size()));
      out.members.emplace_back("fP", Numbers(marker->GetP(), 3 * marker->Size()));
      out.members.emplace_back("fOption", JsonString(marker->GetOption()));
      MemberAddress name(const_cast<TPolyMarker3D *>(marker), "fName");
      out.members.emplace_back("fName", JsonString(static_cast<const TString *>(name.Address())->Data()));
      return;
   }
   // Marks objects listed from their StreamerInfo, in contrast to the containers, lines and
   // markers whose fields are picked by hand above.
   out.exact = true;
   DescribeByInfo(obj, obj->IsA(), out);
}

// Base classes are followed by recursion with the same object and another class, so their members
// land in the same flat list, in element order.
void ExpectedValues::DescribeByInfo(const TObject *obj, const TClass *cl, Object &out)
{
   std::unique_ptr<TStreamerInfo> info(TStreamerInfo::Build(cl));
   if (!info) {
      out.members.emplace_back("$undescribed", JsonString(cl->GetName()));
      return;
   }
   for (int i = 0; i < info->GetNelements(); i++) {
      TStreamerElement *el = info->GetElement(i);
      // TObject and TNamed are picked out before the IsBase test, which would otherwise send them
      // into the recursion.
      if (el->GetType() == TStreamerInfo::kTObject) {
         DescribeTObject(obj, out);
      } else if (el->GetType() == TStreamerInfo::kTNamed) {
         DescribeTObject(obj, out);
         out.members.emplace_back("fName", JsonString(obj->GetName()));
         out.members.emplace_back("fTitle", JsonString(obj->GetTitle()));
      } else if (el->IsBase()) {
         DescribeByInfo(obj, TClass::GetClass(el->GetName()), out);
      } else {
         out.members.emplace_back(el->GetName(), MemberValue(obj, cl, el));
      }
   }
}

std::string ExpectedValues::MemberValue(const TObject *obj, const TClass *cl, const TStreamerElement *el)
{
   MemberAddress member(const_cast<TObject *>(obj), el->GetName());
   const void *addr = member.Address();
   // A member that ShowMembers does not report is written as a "missing" entry, so the gap shows
   // up in the output.
   if (!addr) return "{\"missing\":" + JsonString(std::string(cl->GetName()) + "::" + el->GetName()) + "}";
   // The type in memory: as the dictionary declares it, else as the element streams it.
   const TDataMember *dm = cl->GetDataMember(el->GetName());
   std::string type = dm ? dm->GetTypeName() : el->GetTypeName();
   switch (el->GetType()) {
   case TStreamerInfo::kTString: return JsonString(static_cast<const TString *>(addr)->Data());
   // The address is that of the pointer member; Ref then queues the object it points to.
   case TStreamerInfo::kObjectP: return Ref(*static_cast<TObject *const *>(addr));
   case TStreamerInfo::kCharStar: return JsonString(std::string(static_cast<const char *>(addr), member.Length()));
   case TStreamerInfo::kAny: {
      std::vector<std::string> values;
      for (int i = 0; i < member.Length(); i++) values.push_back(JsonNumber(Number(type, addr, i)));
      return List(values);
   }
   default: break;
   }
   // A position kept in 64 bits is streamed as a 32-bit unsigned word.
   if (type == "Long64_t" && el->GetType() == TStreamerInfo::kUInt)
      return JsonNumber((double)(UInt_t)*static_cast<const Long64_t *>(addr));
   // An enum's type name is unknown to Number, which would give NaN, so its value is read as an
   // Int_t.
   if (dm && dm->IsEnum()) return JsonNumber(ValueAt<Int_t>(addr));
   return JsonNumber(Number(type, addr));
}

// Objects are written in the order of fObjects, so the position in "objects" is the id that "ref"
// and "object" use. Member values are already JSON; only the names are quoted here.
bool ExpectedValues::Save(const std::string &path, std::string &error)
{
   std::vector<std::string> objects, streamers;
   for (const Object &obj : fObjects) {
      std::string members = "{";
      for (size_t i = 0; i < obj.members.size(); i++)
         members += (i ? "," : "") + JsonString(obj.members[i].first) + ":" + obj.members[i].second;
      objects.push_back("{\"class\":" + JsonString(obj.cls) + ",\"exact\":" + (obj.exact ? "true" : "false") +
                        ",\"members\":" + members + "}}");
   }
   for (const std::string &cls : fStreamers) streamers.push_back(JsonString(cls));
   std::ofstream out(path);
   out << "{\"keys\":" << List(fKeys) << ",\n\"streamers\":" << List(streamers) << ",\n\"objects\":[\n";
   for (size_t i = 0; i < objects.size(); i++) out << (i ? ",\n" : "") << objects[i];
   out << "]}\n";
   // Closing flushes the stream, so a failure to write the last buffered text is seen by the test
   // below.
   out.close();
   if (!out) error = "cannot write " + path;
   return (bool)out;
}
