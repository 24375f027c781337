#ifndef NORRIK_TESTS_JSROOT_EXPECTEDVALUES_H
#define NORRIK_TESTS_JSROOT_EXPECTEDVALUES_H

#include <map>
#include <string>
#include <vector>

class TClass;
class TObject;
class TStreamerElement;
class TStreamerInfo;

// Writes down, as JSON, the values that an independent reader must decode from the objects
// written to a file: for each object reachable from the keyed ones, its class and, member by
// member, the value in memory. Members are those of the class's StreamerInfo (the file's own
// description), found in the object through ShowMembers and read with the type the dictionary
// declares; containers and polylines, which readers decode by themselves, list their contents.
class ExpectedValues {
public:
   void AddKey(const char *name, int cycle, const TObject *obj);
   void AddStreamer(const char *className) { fStreamers.push_back(className); }
   bool Save(const std::string &path, std::string &error);

private:
   struct Object {
      std::string cls;
      bool exact = false;
      std::vector<std::pair<std::string, std::string>> members; // name, JSON value
   };

   int  Id(const TObject *obj);
   std::string Ref(const TObject *obj);
   void Describe(const TObject *obj, Object &out);
   void DescribeByInfo(const TObject *obj, const TClass *cl, Object &out);
   void DescribeTObject(const TObject *obj, Object &out);
   std::string MemberValue(const TObject *obj, const TClass *cl, const TStreamerElement *el);

   std::map<const TObject *, int> fIds;
   std::vector<const TObject *> fPending;
   std::vector<Object> fObjects;
   std::vector<std::string> fKeys;
   std::vector<std::string> fStreamers;
};

// JSON text of values.
std::string JsonString(const std::string &s);
std::string JsonNumber(double value);

#endif
