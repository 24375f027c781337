// Framework files from Python, in the manner of the field's Python readers of
// these files: f["name"], h.values(), h.errors(), h.axis().edges(),
// t["branch"].array().
#include "Files.h"
#include "Errors.h"
#include "Quiet.h"
#include "Runs.h"

#include "TAxis.h"
#include "TBranch.h"
#include "TDirectory.h"
#include "TFile.h"
#include "TH1.h"
#include "TKey.h"
#include "TLeaf.h"
#include "TList.h"
#include "TObjArray.h"
#include "TTree.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstring>

namespace py = pybind11;

namespace norrik::python {

namespace {

// Shared by the File object and by the trees read from it, so the TFile stays open until the last
// of them lets go.
struct OpenFile {
   std::string path;
   std::unique_ptr<TFile> file;
};
using FilePtr = std::shared_ptr<OpenFile>;

// The numpy type of a leaf's values.
py::dtype DtypeOf(const TLeaf &leaf)
{
   // These are ROOT's one-letter type codes, where a lower-case integer code is the unsigned
   // partner of the upper-case one. A code not listed, such as that of a string leaf, drops out of
   // the switch to Fail(), which does not return.
   switch (leaf.GetTypeCode()) {
   case 'B': return py::dtype::of<int8_t>();
   case 'b': return py::dtype::of<uint8_t>();
   case 'S': return py::dtype::of<int16_t>();
   case 's': return py::dtype::of<uint16_t>();
   case 'I': return py::dtype::of<int32_t>();
   case 'i': return py::dtype::of<uint32_t>();
   case 'L': return py::dtype::of<int64_t>();
   case 'l': return py::dtype::of<uint64_t>();
   case 'F': return py::dtype::of<float>();
   case 'D': return py::dtype::of<double>();
   case 'O': return py::dtype::of<bool>();
   }
   Fail(std::string("leaf ") + leaf.GetName() + " has values of type " + leaf.GetTypeName() +
        ", which has no numpy counterpart");
}

// One axis of a histogram, copied.
struct Axis {
   // Holds one more value than the axis has bins; the methods here and the shape of the histogram
   // arrays rely on it.
   std::vector<double> edges;
   std::string title;

   // No owner is passed to numpy, so the edges are copied and the array may outlive this axis.
   py::array Edges() const { return py::array_t<double>(edges.size(), edges.data()); }
   py::array Centers() const
   {
      // Works from neighbouring edges, so bins of unequal width come out right: edges 0, 1, 3 give
      // centers 0.5 and 2.
      py::array_t<double> centers(edges.size() - 1);
      for (size_t i = 0; i + 1 < edges.size(); ++i)
         centers.mutable_data()[i] = 0.5 * (edges[i] + edges[i + 1]);
      return std::move(centers);
   }
};

Axis AxisOf(const TAxis &axis)
{
   Axis copy;
   const int n = axis.GetNbins();
   // ROOT numbers the bins of an axis from 1 to n and keeps 0 and n + 1 for underflow and
   // overflow. The n low edges and the upper edge of the last bin make n + 1 edges.
   for (int bin = 1; bin <= n; ++bin)
      copy.edges.push_back(axis.GetBinLowEdge(bin));
   copy.edges.push_back(axis.GetBinUpEdge(n));
   copy.title = axis.GetTitle();
   return copy;
}

// A histogram, copied out of the file: contents and errors with the under-
// and overflow bins, x first.
struct Histogram {
   std::string name, title, className;
   int dimension = 1;
   double entries = 0;
   std::vector<Axis> axes;
   // Stored flat with y running fastest: cell (x, y) is at x * (ny + 2) + y, where x and y count
   // from the underflow bin. A one-dimensional histogram has just its nx + 2 cells.
   std::vector<double> values, errors; // (nx + 2) x (ny + 2)

   py::array Array(const std::vector<double> &all, bool flow) const
   {
      std::vector<py::ssize_t> shape;
      // An axis with n bins has n + 1 edges and n + 2 cells with the flow bins, hence the 1 added:
      // 5 bins give 6 edges and a length of 7.
      for (const Axis &axis : axes)
         shape.push_back(static_cast<py::ssize_t>(axis.edges.size() + 1));
      py::array_t<double> whole(shape, all.data());
      if (flow)
         return std::move(whole);
      // Cutting the first and last cell of each axis removes the flow bins, so a length of 7
      // becomes 5.
      py::slice inner(1, -1, 1);
      py::object sliced = dimension == 1 ? whole[inner] : whole[py::make_tuple(inner, inner)];
      // The slice is a view with the strides of the larger array; the copy is compact and lets the
      // larger one be freed.
      return py::array(sliced).attr("copy")();
   }
};

Histogram HistogramOf(const TH1 &h)
{
   Histogram copy;
   copy.name = h.GetName();
   copy.title = h.GetTitle();
   copy.className = h.ClassName();
   copy.dimension = h.GetDimension() >= 2 ? 2 : 1;
   copy.entries = h.GetEntries();
   copy.axes.push_back(AxisOf(*h.GetXaxis()));
   if (copy.dimension == 2)
      copy.axes.push_back(AxisOf(*h.GetYaxis()));
   // Counts the two flow bins per axis. With one dimension ny is 1, so the inner loop runs once
   // for each x.
   const int nx = h.GetNbinsX() + 2, ny = copy.dimension == 2 ? h.GetNbinsY() + 2 : 1;
   for (int x = 0; x < nx; ++x)
      for (int y = 0; y < ny; ++y) {
         // ROOT's global bin number runs fastest in x, while the loops run fastest in y to give
         // numpy's row-major order. With 3 x 2 bins, cell (2, 1) is ROOT's bin 2 + 5 * 1 = 7 but
         // lands at 2 * 4 + 1 = 9 here.
         const int bin = copy.dimension == 2 ? h.GetBin(x, y) : x;
         copy.values.push_back(h.GetBinContent(bin));
         copy.errors.push_back(h.GetBinError(bin));
      }
   return copy;
}

// A tree of an open file; the tree goes before its file.
struct TreeHandle {
   FilePtr file;
   std::unique_ptr<TTree> tree;
   // A TFile deletes the trees attached to it when it closes, so the tree must be deleted while
   // the file is still held; the other order would delete it twice.
   ~TreeHandle() { tree.reset(); }
};
using TreePtr = std::shared_ptr<TreeHandle>;

// Variable-size values of a branch: entry i holds values[offsets[i]:offsets[i+1]].
struct Jagged {
   // There is one more offset than there are entries, starting with 0. Lengths 2, 0 and 3 give
   // offsets 0, 2, 2, 5, so an empty entry is a pair of equal offsets.
   py::array offsets, values;
   long long Size() const { return static_cast<long long>(offsets.size()) - 1; }
   py::object Entry(long long i) const
   {
      // Negative indices count from the end as in Python: of 3 entries, -1 becomes 2, while -4
      // becomes -1 and is refused. The IndexError past the end also stops a Python for loop, which
      // falls back on indexing because the class defines no iterator.
      if (i < 0)
         i += Size();
      if (i < 0 || i >= Size())
         throw py::index_error("entry " + std::to_string(i) + " of " + std::to_string(Size()));
      auto at = offsets.cast<py::array_t<int64_t>>();
      // A numpy slice, so the entry is a view into values and no data are copied.
      return values[py::slice(at.at(i), at.at(i + 1), 1)];
   }
};

// Reads the values of one branch into numpy arrays. The branch pointer belongs to the tree, so the
// handle is held beside it to keep tree and file alive, even after the Python Tree and File
// objects are gone.
class Branch {
public:
   Branch(TreePtr tree, TBranch *branch) : fTree(std::move(tree)), fBranch(branch) {}
   std::string Name() const { return fBranch->GetName(); }

   std::vector<TLeaf *> Leaves() const
   {
      std::vector<TLeaf *> leaves;
      TObjArray *list = fBranch->GetListOfLeaves();
      for (int i = 0; list && i < list->GetEntriesFast(); ++i)
         leaves.push_back(static_cast<TLeaf *>(list->UncheckedAt(i)));
      return leaves;
   }

   // The values of one leaf over all entries: an array (entries, or entries x
   // length for a fixed length above 1) or, for a variable length, Jagged.
   py::object LeafArray(TLeaf &leaf) const
   {
      // Asked for first, so that a leaf type without a numpy counterpart fails before entries are
      // read.
      const py::dtype dtype = DtypeOf(leaf);
      const size_t size = static_cast<size_t>(leaf.GetElementSize());
      const long long entries = fTree->tree->GetEntries();
      // Null for a leaf of fixed length; otherwise the leaf that holds the number of values in
      // each entry.
      TLeaf *count = leaf.GetLeafCount();
      std::vector<char> bytes;
      // Begins with 0 and gains one running total per entry, counted in values, not bytes.
      std::vector<int64_t> offsets{0};
      // Spans the whole loop so that Failure() can add what the framework reported while reading.
      LibraryCall call;
      for (long long entry = 0; entry < entries; ++entry) {
         // GetLen() below depends on the current value of the counting leaf. When that leaf sits
         // in another branch, its entry has to be loaded first, or the length would be that of an
         // earlier entry. A negative return is ROOT's sign of a read error.
         if (count && count->GetBranch() != fBranch && count->GetBranch()->GetEntry(entry) < 0)
            Fail(Failure(entry, call));
         if (fBranch->GetEntry(entry) < 0)
            Fail(Failure(entry, call));
         const int len = leaf.GetLen();
         // A negative length would wreck the size of the copy below, and a fixed leaf that strays
         // from its static length would break the reshape at the end, so both count as unreadable
         // entries.
         if (len < 0 || (!count && len != leaf.GetLenStatic()))
            Fail(Failure(entry, call));
         // Asked for after the entry has been read, so that it points at the buffer now holding
         // the values.
         const char *values = leaf.GetValuePointer();
         bytes.insert(bytes.end(), values, values + size * static_cast<size_t>(len));
         offsets.push_back(offsets.back() + len);
      }
      const py::ssize_t n = static_cast<py::ssize_t>(bytes.size() / size);
      py::array values(dtype, {n}, {});
      // Without values there is nothing to copy, and the pointer of an empty vector may be null,
      // which memcpy does not allow.
      if (n)
         std::memcpy(values.mutable_data(), bytes.data(), bytes.size());
      if (count)
         return py::cast(Jagged{py::array_t<int64_t>(offsets.size(), offsets.data()), values});
      // The length check in the loop guarantees entries * length values: 3 entries of length 4
      // give 12 values, shaped (3, 4).
      if (leaf.GetLenStatic() > 1)
         return values.attr("reshape")(entries, leaf.GetLenStatic());
      return std::move(values);
   }

   py::object Array() const
   {
      // With one leaf the array is returned bare, otherwise a dict by leaf name. Each leaf goes
      // through the entries on its own, so a branch of three leaves is read three times.
      std::vector<TLeaf *> leaves = Leaves();
      if (leaves.size() == 1)
         return LeafArray(*leaves[0]);
      py::dict arrays;
      for (TLeaf *leaf : leaves)
         arrays[leaf->GetName()] = LeafArray(*leaf);
      return std::move(arrays);
   }

   std::string Typename() const
   {
      // Joins the leaf types with colons and puts the length in brackets, as the name of the
      // counting leaf or as a number: Float_t[n] or Float_t[3]. A single value has no brackets.
      std::string types;
      for (TLeaf *leaf : Leaves()) {
         if (!types.empty())
            types += ":";
         types += leaf->GetTypeName();
         if (leaf->GetLeafCount())
            types += std::string("[") + leaf->GetLeafCount()->GetName() + "]";
         else if (leaf->GetLenStatic() > 1)
            types += "[" + std::to_string(leaf->GetLenStatic()) + "]";
      }
      return types;
   }

private:
   std::string Failure(long long entry, const LibraryCall &call) const
   {
      // Puts the place of the failure first, then the framework's messages gathered since the call
      // object was made, if there are any.
      std::string message = fTree->file->path + ": entry " + std::to_string(entry) + " of branch " + Name() +
                            " of tree " + fTree->tree->GetName() + " cannot be read";
      return call.Messages().empty() ? message : message + ": " + call.Messages();
   }

   TreePtr fTree;
   TBranch *fBranch;
};

class Tree {
public:
   explicit Tree(TreePtr tree) : fTree(std::move(tree)) {}
   std::string Name() const { return fTree->tree->GetName(); }
   long long Entries() const { return fTree->tree->GetEntries(); }
   std::vector<std::string> Keys() const
   {
      std::vector<std::string> names;
      TObjArray *branches = fTree->tree->GetListOfBranches();
      for (int i = 0; branches && i < branches->GetEntriesFast(); ++i)
         names.push_back(branches->UncheckedAt(i)->GetName());
      return names;
   }
   Branch Get(const std::string &name) const
   {
      // Null for an unknown name, reported as KeyError. The Branch returned takes its own share of
      // the tree.
      TBranch *branch = fTree->tree->GetBranch(name.c_str());
      if (!branch)
         throw py::key_error("tree " + Name() + " has no branch " + name);
      return Branch(fTree, branch);
   }
   py::dict Arrays(const std::optional<std::vector<std::string>> &names) const
   {
      py::dict arrays;
      // None stands for the names from Keys(). An unknown name raises KeyError from Get(), and the
      // arrays already read are dropped.
      for (const std::string &name : names.value_or(Keys()))
         arrays[name.c_str()] = Get(name).Array();
      return arrays;
   }

private:
   TreePtr fTree;
};

class File {
public:
   explicit File(const std::string &path) : fFile(std::make_shared<OpenFile>())
   {
      fFile->path = path;
      std::string messages;
      {
         LibraryCall call;
         // ROOT reports a file it cannot open through its error handler and a state flag, not an
         // exception. The messages are therefore taken here and IsOpen() is tested once the output
         // is restored.
         fFile->file = std::make_unique<TFile>(path.c_str(), "READ");
         messages = call.Messages();
      }
      if (!fFile->file->IsOpen())
         Fail("cannot read " + path + (messages.empty() ? "" : ": " + messages), path);
   }

   // The key objects belong to the file, so the pointers are for use within a call and are not
   // handed to Python.
   std::vector<TKey *> AllKeys() const
   {
      std::vector<TKey *> keys;
      TList *list = Open().GetListOfKeys();
      for (int i = 0; list && i < list->GetSize(); ++i)
         keys.push_back(static_cast<TKey *>(list->At(i)));
      return keys;
   }

   std::vector<std::string> Keys() const
   {
      // The cycle is part of the name because one name can be stored several times, as h;1 and
      // h;2.
      std::vector<std::string> names;
      for (TKey *key : AllKeys())
         names.push_back(std::string(key->GetName()) + ";" + std::to_string(key->GetCycle()));
      return names;
   }

   py::dict ClassNames() const
   {
      py::dict classes;
      for (TKey *key : AllKeys())
         classes[(std::string(key->GetName()) + ";" + std::to_string(key->GetCycle())).c_str()] =
            key->GetClassName();
      return classes;
   }

   bool Contains(const std::string &namecycle) const { return FindKey(namecycle) != nullptr; }

   // Turns the object under a key into a Python one: a histogram is copied out and its ROOT object
   // deleted on return, a tree stays a live object that reads from the file on demand. Other
   // classes are refused by name.
   py::object Get(const std::string &namecycle) const
   {
      TKey *key = FindKey(namecycle);
      if (!key)
         throw py::key_error(fFile->path + " has no key " + namecycle);
      std::unique_ptr<TObject> object;
      std::string messages;
      {
         LibraryCall call;
         object.reset(key->ReadObj());
         messages = call.Messages();
      }
      if (!object)
         Fail(namecycle + " of " + fFile->path + " cannot be read" + (messages.empty() ? "" : ": " + messages));
      if (auto *histogram = dynamic_cast<TH1 *>(object.get()))
         return py::cast(HistogramOf(*histogram));
      if (auto *tree = dynamic_cast<TTree *>(object.get())) {
         auto handle = std::make_shared<TreeHandle>();
         handle->file = fFile;
         // Ownership moves from object to the handle. Without the release both would delete the
         // tree.
         object.release();
         handle->tree.reset(tree);
         return py::cast(Tree(handle));
      }
      Fail(namecycle + " of " + fFile->path + " is a " + object->ClassName() + ", neither a histogram nor a tree");
   }

   // Drops this object's share only. Trees and branches already handed out keep the file open and
   // go on working, while lookups through this object fail from now on.
   void Close() { fFile.reset(); }
   // The placeholder is a static string because a reference is returned; it has to outlive the
   // call.
   const std::string &Path() const { return fFile ? fFile->path : kClosed; }

private:
   TFile &Open() const
   {
      // Key lookups and listings come through here, so using a closed file raises norrik.Error
      // instead of following a null pointer.
      if (!fFile)
         Fail("the file is closed");
      return *fFile->file;
   }
   TKey *FindKey(const std::string &namecycle) const
   {
      TString name;
      Short_t cycle;
      // Splits "h;2" into h and 2. With no cycle given, ROOT's lookup takes the highest one
      // stored.
      TDirectory::DecodeNameCycle(namecycle.c_str(), name, cycle);
      return Open().GetKey(name.Data(), cycle);
   }

   static inline const std::string kClosed = "(closed)";
   FilePtr fFile;
};

} // namespace

void DefineFiles(py::module_ &m)
{
   py::class_<Axis>(m, "Axis", "An axis of a histogram.")
      .def("edges", &Axis::Edges, "Bin edges, n + 1 of them.")
      .def("centers", &Axis::Centers)
      .def_property_readonly("nbins", [](const Axis &a) { return a.edges.size() - 1; })
      .def_readonly("title", &Axis::title);

   py::class_<Histogram>(m, "Histogram", "A histogram read from a framework file (a copy).")
      .def_readonly("name", &Histogram::name)
      .def_readonly("title", &Histogram::title)
      .def_readonly("classname", &Histogram::className)
      .def_readonly("entries", &Histogram::entries)
      .def_property_readonly("ndim", [](const Histogram &h) { return h.dimension; })
      .def("values", [](const Histogram &h, bool flow) { return h.Array(h.values, flow); },
           py::arg("flow") = false, "Bin contents (x first); flow=True adds the under- and overflow bins.")
      .def("errors", [](const Histogram &h, bool flow) { return h.Array(h.errors, flow); },
           py::arg("flow") = false, "Bin errors, shaped as values().")
      .def("axis", [](const Histogram &h, int i) {
             // Negative numbers are refused here, unlike in Jagged, so axis(-1) raises IndexError.
             if (i < 0 || i >= static_cast<int>(h.axes.size()))
                throw py::index_error("the histogram has " + std::to_string(h.axes.size()) + " axes");
             return h.axes[i];
          }, py::arg("axis") = 0)
      .def("to_numpy", [](const Histogram &h) {
         py::list parts;
         parts.append(h.Array(h.values, false));
         for (const Axis &axis : h.axes)
            parts.append(axis.Edges());
         // Gives two parts for one dimension and three for two, without the flow bins, so the
         // edges are one longer than the values along each axis.
         return py::tuple(parts);
      }, "(values, edges...) as numpy.histogram gives them.")
      .def("__repr__", [](const Histogram &h) { return "<norrik.Histogram " + h.className + " " + h.name + ">"; });

   // counts() takes differences of the offsets: 0, 2, 2, 5 give 2, 0, 3.
   py::class_<Jagged>(m, "Jagged", "Variable-size values: entry i is values[offsets[i]:offsets[i + 1]].")
      .def_readonly("offsets", &Jagged::offsets)
      .def_readonly("values", &Jagged::values)
      .def("counts", [](const Jagged &j) { return py::module_::import("numpy").attr("diff")(j.offsets); })
      .def("__len__", &Jagged::Size)
      .def("__getitem__", &Jagged::Entry);

   py::class_<Branch>(m, "Branch", "A branch of a tree.")
      .def_property_readonly("name", &Branch::Name)
      .def_property_readonly("typename", &Branch::Typename)
      .def("array", &Branch::Array,
           "Its values over all entries: a numpy array (entries x length for fixed arrays), Jagged for "
           "variable-size arrays, a dict by leaf for a branch of several leaves.");

   py::class_<Tree>(m, "Tree", "A tree of a framework file.")
      .def_property_readonly("name", &Tree::Name)
      .def_property_readonly("num_entries", &Tree::Entries)
      .def("__len__", &Tree::Entries)
      .def("keys", &Tree::Keys)
      .def("__getitem__", &Tree::Get)
      .def("__contains__", [](const Tree &t, const std::string &n) {
         std::vector<std::string> k = t.Keys();
         return std::find(k.begin(), k.end(), n) != k.end();
      })
      .def("arrays", &Tree::Arrays, py::arg("names") = py::none(), "{branch: array} of the branches.");

   // In a with statement the file is closed at the end of the block. The exit function returns
   // None, so an exception raised inside the block carries on to the caller.
   py::class_<File>(m, "File", "A framework file opened for reading.")
      .def(py::init([](const py::object &path) { return std::make_unique<File>(PathOf(path)); }), py::arg("path"))
      .def_property_readonly("path", &File::Path)
      .def("keys", &File::Keys, "name;cycle of every key.")
      .def("classnames", &File::ClassNames)
      .def("__contains__", &File::Contains)
      .def("__getitem__", &File::Get, py::arg("key"), "The histogram or tree under key (\"name\" or \"name;cycle\").")
      .def("close", &File::Close)
      .def("__enter__", [](py::object self) { return self; })
      .def("__exit__", [](File &f, py::args) { f.Close(); });

   m.def("open", [](const py::object &path) { return File(PathOf(path)); }, py::arg("path"),
         "Opens a framework file for reading.");
}

} // namespace norrik::python
