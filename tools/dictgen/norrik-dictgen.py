#!/usr/bin/python3
"""Writes the interpreter dictionary of a set of classes.

Reads the class list (LinkDef: "#pragma link C++ class Name;") and the class
headers with libclang, and writes a C++ source that declares to the
framework's interpreter every listed class: title, version, header and source
file, bases, abstractness, data members with the comment of their declaration,
member functions with access and default arguments; the framework classes,
enumerations and basic type names they refer to; and the setup entry points
G__cpp_setup<Name> etc., registered under the dictionary's name at load.
"""

import argparse
import os
import re
import sys

import clang.cindex as ci

K = ci.CursorKind
T = ci.TypeKind

FUNDAMENTAL_KINDS = {
    T.BOOL, T.CHAR_U, T.UCHAR, T.CHAR16, T.CHAR32, T.USHORT, T.UINT, T.ULONG,
    T.ULONGLONG, T.CHAR_S, T.SCHAR, T.WCHAR, T.SHORT, T.INT, T.LONG, T.LONGLONG,
    T.FLOAT, T.DOUBLE, T.LONGDOUBLE,
}

ACCESS_BITS = {
    ci.AccessSpecifier.PUBLIC: "kIsPublic",
    ci.AccessSpecifier.PROTECTED: "kIsProtected",
    ci.AccessSpecifier.PRIVATE: "kIsPrivate",
}

# Framework headers the dictionary's environment names before the class headers.
ENVIRONMENT_HEADERS = ["TROOT.h", "TMemberInspector.h"]


class DictError(Exception):
    pass


def parse_linkdef(path):
    classes = []
    pattern = re.compile(r"^\s*#\s*pragma\s+link\s+C\+\+\s+class\s+([A-Za-z_][A-Za-z0-9_]*)\s*[+\-!]*\s*;")
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = pattern.match(line)
            if m:
                classes.append(m.group(1))
    if not classes:
        raise DictError(f"{path}: no '#pragma link C++ class' line")
    return classes


class SourceLines:
    """Raw text of the parsed files, to read the comments libclang does not keep."""

    def __init__(self):
        self._files = {}

    def line(self, filename, lineno):
        if filename not in self._files:
            with open(filename, encoding="utf-8", errors="surrogateescape") as f:
                self._files[filename] = f.read().split("\n")
        lines = self._files[filename]
        return lines[lineno - 1] if 0 < lineno <= len(lines) else ""

    def trailing_comment(self, filename, lineno, column):
        """The '//' comment on that line after that column, leading blanks dropped."""
        rest = self.line(filename, lineno)[max(column - 1, 0):]
        pos = find_line_comment(rest)
        if pos < 0:
            return ""
        return rest[pos + 2:].lstrip(" \t")


def find_line_comment(text):
    """Position of a '//' that is not inside a string or character literal, or -1."""
    quote = None
    i = 0
    while i < len(text):
        c = text[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif text.startswith("//", i):
            return i
        i += 1
    return -1


def type_name(t):
    """A type as the dictionary spells it: typedef names kept, 'char *' as 'char*'."""
    s = t.spelling
    s = re.sub(r"\s+([*&])", r"\1", s)
    s = re.sub(r"([*&])(?=[A-Za-z_])", r"\1 ", s)
    return s


def c_string(s):
    if s is None:
        return "nullptr"
    out = []
    for ch in s.encode("utf-8", errors="surrogateescape"):
        c = chr(ch)
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\t":
            out.append("\\t")
        elif c == "\n":
            out.append("\\n")
        elif 32 <= ch < 127:
            out.append(c)
        else:
            out.append("\\%03o" % ch)
    return '"' + "".join(out) + '"'


def bits(names):
    return " | ".join(names) if names else "0"


def join_tokens(tokens):
    text = ""
    for tok in tokens:
        word = re.match(r"[A-Za-z0-9_]", tok)
        if text and word and re.match(r"[A-Za-z0-9_]", text[-1]):
            text += " "
        text += tok
    return text


def is_from_macro(cursor, source):
    """Declarations that the class macros expand to sit on the ClassDef line."""
    loc = cursor.location
    if not loc.file:
        return True
    return source.line(loc.file.name, loc.line)[loc.column - 1:].lstrip().startswith("ClassDef")


def declaration_comment(cursor, source):
    if is_from_macro(cursor, source):
        return ""
    end = cursor.extent.end
    if not end.file:
        return ""
    return source.trailing_comment(end.file.name, end.line, end.column)


def base_record(t):
    """The record type behind a member's or parameter's type (through pointers, arrays, references)."""
    while True:
        c = t.get_canonical()
        if c.kind in (T.POINTER, T.LVALUEREFERENCE, T.RVALUEREFERENCE):
            t = c.get_pointee()
        elif c.kind in (T.CONSTANTARRAY, T.INCOMPLETEARRAY):
            t = c.get_array_element_type()
        else:
            return t


class ClassInfo:
    def __init__(self, name):
        self.name = name
        self.title = ""
        self.version = 0
        self.header = ""
        self.source = ""
        self.abstract = False
        self.bases = []      # (name, access bit, direct)
        self.members = []    # dicts
        self.methods = []    # dicts
        self.referenced = [] # cursors of types named by members and arguments


class Generator:
    def __init__(self, args):
        self.args = args
        self.source = SourceLines()
        self.tags = {}           # referenced tag name -> (kind bits, header)
        self.tag_order = []
        self.tag_members = {}    # referenced framework class -> member dicts
        self.tag_bases = {}      # referenced framework class -> bases
        self.typedefs = []       # (name, true type)

    # ---- parsing -------------------------------------------------------
    def parse(self):
        text = "".join(f'#include "{h}"\n' for h in self.args.headers)
        argv = ["-x", "c++", "-std=c++17"] + [f"-I{d}" for d in self.args.include]
        if self.args.resource_dir:
            argv += ["-resource-dir", self.args.resource_dir]
        index = ci.Index.create()
        opts = (ci.TranslationUnit.PARSE_DETAILED_PROCESSING_RECORD |
                ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
        tu = index.parse("NorrikDictInput.cxx", args=argv, unsaved_files=[("NorrikDictInput.cxx", text)],
                         options=opts)
        errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
        for d in errors:
            print(f"norrik-dictgen: {d.location.file}:{d.location.line}: {d.spelling}", file=sys.stderr)
        if errors:
            raise DictError("the class headers do not compile")
        return tu

    def find_classes(self, tu, names):
        found = {}
        for c in tu.cursor.get_children():
            if c.kind == K.CLASS_DECL and c.is_definition() and c.spelling in names:
                found[c.spelling] = c
        missing = [n for n in names if n not in found]
        if missing:
            raise DictError("no definition of class " + ", ".join(missing) + " in the headers")
        return found

    def class_macro(self, tu, cls):
        """Version and title from 'ClassDef(name, version) // title' inside the class."""
        fname = cls.extent.start.file.name
        for line in range(cls.extent.start.line, cls.extent.end.line + 1):
            text = self.source.line(fname, line)
            m = re.search(r"\bClassDef\s*\(\s*([A-Za-z_][A-Za-z0-9_]*)\s*,\s*(\d+)\s*\)", text)
            if m:
                if m.group(1) != cls.spelling:
                    raise DictError(f"{fname}:{line}: ClassDef names {m.group(1)} inside {cls.spelling}")
                title = self.source.trailing_comment(fname, line, m.end() + 1)
                return int(m.group(2)), title
        raise DictError(f"class {cls.spelling} has no ClassDef")

    # ---- reflection ----------------------------------------------------
    def collect(self, tu, names):
        classes = self.find_classes(tu, names)
        infos = []
        for name in names:
            cls = classes[name]
            info = ClassInfo(name)
            info.version, info.title = self.class_macro(tu, cls)
            info.header = os.path.basename(cls.location.file.name)
            info.source = self.source_file(info.header)
            info.abstract = cls.is_abstract_record()
            self.collect_bases(cls, info.bases, direct=True)
            for base_name, _, _ in info.bases:
                self.reference_name(base_name, classes)
            self.collect_members(cls, info, classes)
            infos.append(info)
        self.collect_typedefs(tu)
        return infos

    def source_file(self, header):
        stem = os.path.splitext(header)[0]
        for ext in (".cxx", ".cpp", ".cc", ".C"):
            if self.args.source_dir and os.path.exists(os.path.join(self.args.source_dir, stem + ext)):
                return stem + ext
        return stem + ".cxx"

    def collect_bases(self, cls, out, direct):
        for c in cls.get_children():
            if c.kind != K.CXX_BASE_SPECIFIER:
                continue
            decl = c.type.get_declaration()
            name = decl.spelling
            if any(b[0] == name for b in out):
                continue
            out.append((name, ACCESS_BITS[c.access_specifier], direct))
            self.collect_bases(decl, out, direct=False)

    def collect_members(self, cls, info, classes):
        declared = set()
        for c in cls.get_children():
            access = ACCESS_BITS.get(c.access_specifier)
            if c.kind in (K.FIELD_DECL, K.VAR_DECL):
                info.members.append(self.member(c, access, cls))
                self.reference_type(c.type, classes)
            elif c.kind in (K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION):
                if c.kind == K.CONSTRUCTOR and c.is_copy_constructor():
                    declared.add("copy")
                elif c.kind == K.CONSTRUCTOR and c.is_default_constructor():
                    declared.add("default")
                elif c.kind == K.DESTRUCTOR:
                    declared.add("destructor")
                if c.is_deleted_method():
                    continue
                if c.kind == K.CONSTRUCTOR and info.abstract:
                    continue
                info.methods.append(self.method(c, access))
                self.reference_type(c.result_type, classes)
                for a in c.get_arguments():
                    self.reference_type(a.type, classes)
        if not info.abstract:
            self.add_implicit_members(info, declared)

    def add_implicit_members(self, info, declared):
        """The constructors and destructor the compiler provides, as the interpreter offers them."""
        implicit = []
        if "default" not in declared and not any(m["kind"] == "ctor" for m in info.methods):
            implicit.append(dict(name=info.name, returns="", props=["kIsPublic"], args=[], comment="", kind="ctor"))
        if "copy" not in declared:
            implicit.append(dict(name=info.name, returns="", props=["kIsPublic"],
                                 args=[(f"const {info.name}&", "", None)], comment="", kind="ctor"))
        if "destructor" not in declared:
            implicit.append(dict(name="~" + info.name, returns="", props=["kIsPublic"], args=[], comment="",
                                 kind="dtor"))
        info.methods.extend(implicit)

    def member(self, c, access, cls):
        t = c.type
        props = [access]
        dims = []
        while t.kind == T.CONSTANTARRAY:
            dims.append(t.element_count)
            t = t.element_type
        if len(dims) > 4:
            raise DictError(f"{cls.spelling}::{c.spelling} has more than 4 array dimensions")
        if dims:
            props.append("kIsArray")
        canon = t.get_canonical()
        if canon.kind == T.POINTER:
            props.append("kIsPointer")
        if canon.kind in FUNDAMENTAL_KINDS:
            props.append("kIsFundamental")
        if canon.kind == T.ENUM:
            props.append("kIsEnum")
        if t.is_const_qualified():
            props.append("kIsConstant")
        if c.kind == K.VAR_DECL:
            props.append("kIsStatic")
        return dict(name=c.spelling, type=type_name(t), props=props, dims=dims,
                    comment=declaration_comment(c, self.source))

    def method(self, c, access):
        props = [access]
        if c.kind not in (K.CONSTRUCTOR,):
            if c.is_virtual_method():
                props.append("kIsVirtual")
            if c.is_pure_virtual_method():
                props.append("kIsPureVirtual")
            if c.kind == K.CXX_METHOD and c.is_static_method():
                props.append("kIsStatic")
            if c.kind == K.CXX_METHOD and c.is_const_method():
                props.append("kIsMethConst")
        args = []
        for a in c.get_arguments():
            args.append((type_name(a.type), a.spelling, self.default_argument(a)))
        returns = "" if c.kind in (K.CONSTRUCTOR, K.DESTRUCTOR) else type_name(c.result_type)
        kind = {K.CONSTRUCTOR: "ctor", K.DESTRUCTOR: "dtor"}.get(c.kind, "method")
        return dict(name=c.spelling, returns=returns, props=props, args=args,
                    comment=declaration_comment(c, self.source), kind=kind)

    def default_argument(self, parm):
        tokens = [t.spelling for t in parm.get_tokens()]
        depth = 0
        for i, tok in enumerate(tokens):
            if tok in "([{<":
                depth += 1
            elif tok in ")]}>":
                depth -= 1
            elif tok == "=" and depth == 0:
                return join_tokens(tokens[i + 1:])
        return None

    # ---- referenced types ----------------------------------------------
    def reference_name(self, name, classes):
        if name in classes or name in self.tags:
            return
        decl = None
        for c in self.framework_decls.get(name, []):
            decl = c
        self.add_tag(name, decl, "kIsClass")

    def reference_type(self, t, classes):
        record = base_record(t)
        canon = record.get_canonical()
        if canon.kind not in (T.RECORD, T.ENUM, T.ELABORATED):
            return
        decl = canon.get_declaration()
        if decl.kind == K.NO_DECL_FOUND:
            return
        name = self.tag_name(record, decl)
        if not name or name in classes or name in self.tags:
            return
        kind = "kIsEnum" if decl.kind == K.ENUM_DECL else "kIsClass"
        self.add_tag(name, decl, kind)

    def tag_name(self, record, decl):
        """'ifstream' for std::ifstream, the plain name for the framework's global classes."""
        spelling = record.spelling.replace("const ", "").strip()
        if spelling.startswith("std::"):
            # The standard streams by their typedef names; templates of members stay undeclared.
            name = spelling[len("std::"):]
            return None if "<" in name else name
        parent = decl.semantic_parent
        if parent is not None and parent.kind != K.TRANSLATION_UNIT:
            return None  # nested types belong to their class
        return decl.spelling

    def add_tag(self, name, decl, kind):
        header = ""
        definition = decl.get_definition() if decl is not None else None
        if definition is not None and definition.location.file and not definition.location.is_in_system_header:
            header = os.path.basename(definition.location.file.name)
        self.tags[name] = (kind, header)
        self.tag_order.append(name)
        if decl is not None and kind == "kIsClass" and decl.is_definition() and not name.startswith("basic_") \
                and decl.semantic_parent.kind == K.TRANSLATION_UNIT:
            members = []
            for c in decl.get_children():
                if c.kind == K.FIELD_DECL:
                    members.append(self.member(c, ACCESS_BITS.get(c.access_specifier), decl))
            if members:
                self.tag_members[name] = members
            bases = []
            self.collect_bases(decl, bases, direct=True)
            if bases:
                self.tag_bases[name] = bases
                for base_name, _, _ in bases:
                    self.reference_name(base_name, {})

    def index_framework(self, tu):
        self.framework_decls = {}
        for c in tu.cursor.get_children():
            if c.kind == K.CLASS_DECL and c.is_definition():
                self.framework_decls.setdefault(c.spelling, []).append(c)

    def collect_typedefs(self, tu):
        """The framework's basic type names: the global typedefs of its type headers."""
        for c in tu.cursor.get_children():
            if c.kind != K.TYPEDEF_DECL or not c.location.file:
                continue
            if os.path.basename(c.location.file.name) in self.args.type_headers:
                self.typedefs.append((c.spelling, c.underlying_typedef_type.spelling))

    # ---- output ----------------------------------------------------------
    def write(self, infos, out):
        n = self.args.name
        w = out.write
        w(f"// Interpreter dictionary {n}, written by norrik-dictgen from "
          f"{os.path.basename(self.args.linkdef)} and the class headers.\n")
        w("// A build product: changes belong in the headers or the class list.\n\n")
        w('#include "G__ci.h"\n#include "TDictionary.h"\n\n')
        w("namespace {\n\n")
        for info in infos:
            self.write_class_tables(info.name, info.members, info.methods, w)
        for name, members in self.tag_members.items():
            self.write_class_tables(name, members, [], w)
        w("} // namespace\n\n")

        entry = ["G__set_cpp_environment", "G__cpp_setup_tagtable", "G__cpp_setup_inheritance",
                 "G__cpp_setup_typetable", "G__cpp_setup_memvar", "G__cpp_setup_memfunc",
                 "G__cpp_setup_global", "G__cpp_setup_func"]
        w('extern "C" {\n')
        w(f"void G__cpp_setup{n}();\n")
        for e in entry:
            w(f"void {e}{n}();\n")
        w("}\n\n")

        w(f"void G__set_cpp_environment{n}()\n{{\n")
        for h in ENVIRONMENT_HEADERS + [i.header for i in infos]:
            w(f"   G__add_compiledheader({c_string(h)});\n")
        w("}\n\n")

        w(f"void G__cpp_setup_tagtable{n}()\n{{\n")
        for info in infos:
            props = ["kIsClass"] + (["kIsAbstract"] if info.abstract else [])
            w(f"   G__tagtable_setup({c_string(info.name)}, {bits(props)}, {c_string(info.title)}, "
              f"{c_string(info.header)}, {c_string(info.source)}, {info.version});\n")
        for name in self.tag_order:
            kind, header = self.tags[name]
            w(f"   G__tagtable_setup({c_string(name)}, {kind}, \"\", {c_string(header)}, \"\", 0);\n")
        w("}\n\n")

        w(f"void G__cpp_setup_inheritance{n}()\n{{\n")
        inheritance = [(i.name, i.bases) for i in infos] + list(self.tag_bases.items())
        for derived, bases in inheritance:
            for base, access, direct in bases:
                props = [access] + (["kIsDirectInherit"] if direct else [])
                w(f"   G__inheritance_setup({c_string(derived)}, {c_string(base)}, {bits(props)});\n")
        w("}\n\n")

        w(f"void G__cpp_setup_typetable{n}()\n{{\n")
        for name, true_type in self.typedefs:
            w(f"   G__typetable_setup({c_string(name)}, {c_string(true_type)});\n")
        w("}\n\n")

        w(f"void G__cpp_setup_memvar{n}()\n{{\n")
        for name in [i.name for i in infos if i.members] + list(self.tag_members):
            sym = self.symbol(name)
            w(f"   G__memvar_setup({c_string(name)}, G__memvar_{sym}, "
              f"(Int_t)(sizeof(G__memvar_{sym}) / sizeof(G__VarDesc)));\n")
        w("}\n\n")

        w(f"void G__cpp_setup_memfunc{n}()\n{{\n")
        for info in infos:
            if info.methods:
                sym = self.symbol(info.name)
                w(f"   G__memfunc_setup({c_string(info.name)}, G__memfunc_{sym}, "
                  f"(Int_t)(sizeof(G__memfunc_{sym}) / sizeof(G__FuncDesc)));\n")
        w("}\n\n")

        w(f"// The library declares no globals and no free functions to the interpreter.\n")
        w(f"void G__cpp_setup_global{n}()\n{{\n}}\n\n")
        w(f"void G__cpp_setup_func{n}()\n{{\n}}\n\n")

        w(f"void G__cpp_setup{n}()\n{{\n")
        w(f"   if (!G__check_setup_version(G__CREATED_BY_CINT, \"G__cpp_setup{n}()\")) return;\n")
        for e in entry:
            w(f"   {e}{n}();\n")
        w("}\n\n")

        w("namespace {\n\n")
        w(f"// Registers the setup function under {c_string(n)} at load and removes it at unload.\n")
        w(f"class G__cpp_setup_init{n} {{\npublic:\n")
        w(f"   G__cpp_setup_init{n}() {{ G__add_setup_func({c_string(n)}, &G__cpp_setup{n}); }}\n")
        w(f"   ~G__cpp_setup_init{n}() {{ G__remove_setup_func({c_string(n)}); }}\n}};\n\n")
        w(f"G__cpp_setup_init{n} G__cpp_setup_initializer{n};\n\n")
        w("} // namespace\n")

    @staticmethod
    def symbol(name):
        return re.sub(r"[^A-Za-z0-9_]", "_", name)

    def write_class_tables(self, name, members, methods, w):
        sym = self.symbol(name)
        if members:
            w(f"const G__VarDesc G__memvar_{sym}[] = {{\n")
            for m in members:
                dims = m["dims"] + [0] * (4 - len(m["dims"]))
                w(f"   {{{c_string(m['name'])}, {c_string(m['type'])}, {bits(m['props'])}, {len(m['dims'])}, "
                  f"{{{', '.join(str(d) for d in dims)}}}, {c_string(m['comment'])}}},\n")
            w("};\n\n")
        if not methods:
            return
        for i, m in enumerate(methods):
            if m["args"]:
                w(f"const G__ArgDesc G__args_{sym}_{i}[] = {{")
                w(", ".join(f"{{{c_string(t)}, {c_string(a)}, {c_string(d)}}}" for t, a, d in m["args"]))
                w("};\n")
        w(f"const G__FuncDesc G__memfunc_{sym}[] = {{\n")
        for i, m in enumerate(methods):
            args = f"G__args_{sym}_{i}" if m["args"] else "nullptr"
            w(f"   {{{c_string(m['name'])}, {c_string(m['returns'])}, {bits(m['props'])}, {args}, "
              f"{len(m['args'])}, {c_string(m['comment'])}}},\n")
        w("};\n\n")

    def run(self):
        names = parse_linkdef(self.args.linkdef)
        tu = self.parse()
        self.index_framework(tu)
        infos = self.collect(tu, names)
        text_path = self.args.output + ".tmp"
        with open(text_path, "w", encoding="utf-8") as out:
            self.write(infos, out)
        os.replace(text_path, self.args.output)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--name", required=True, help="dictionary name, e.g. NorrikCint")
    p.add_argument("--linkdef", required=True, help="class list with '#pragma link C++ class' lines")
    p.add_argument("--output", required=True)
    p.add_argument("--include", "-I", action="append", default=[])
    p.add_argument("--source-dir", default="", help="folder of the classes' source files")
    p.add_argument("--resource-dir", default="", help="clang's resource folder")
    p.add_argument("--type-headers", default="RtypesCore.h,Rtypes.h",
                   help="headers whose typedefs are the framework's basic type names")
    p.add_argument("headers", nargs="+")
    args = p.parse_args()
    args.type_headers = set(args.type_headers.split(","))
    try:
        Generator(args).run()
    except DictError as e:
        print(f"norrik-dictgen: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
