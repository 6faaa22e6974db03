// plotvane._plotvane: the Draw object for Python, late-bound through the member table.
//
// Every member of the table becomes a descriptor of the Draw class under its exact spelling
// (what completion and dir() show): a property as a get/set descriptor, a method, or a property
// with parameters (BinData), as a method. Each calls TPlotvane::Invoke with the member's
// dispid, so the names, conversions and errors are those of the automation interface. Other
// spellings of a name are found on a miss, ignoring ASCII case.
//
// The hot paths are CPython's own descriptor protocols, without pybind11's overload dispatch;
// pybind11 builds the module, the classes and the helper functions.
#include <Python.h>
#include <pybind11/pybind11.h>
#include <pybind11/eval.h>
#include <pybind11/stl.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "automation/PlotvaneImpl1.h"
#include "automation/PlotvaneTypeLib.h"

namespace py = pybind11;

namespace {

// kMemberCount sizes gMembers and the thunk table, so index i in gMembers, kMethodThunks and
// pv::kIPlotvaneMembers always refers to the same member.
constexpr std::size_t kMemberCount = std::size(pv::kIPlotvaneMembers);
// No member takes more arguments than this (AddExtraLine takes seven).
constexpr std::size_t kMaxArgs = 8;

// One Draw object: the automation object and the lock that keeps one thread in it at a time.
struct PyDraw {
  // Every Invoke on this object runs while mutex is held, in both branches of CallMember.
  pv::TPlotvane draw;
  std::mutex mutex;
};

// A font or picture a member returned.
struct PyObj {
  // The same automation object is passed back unchanged when a PyObj is given as an argument to a
  // Draw member (see ToVariant).
  std::shared_ptr<pv::IAutoObject> object;
};
// PyFont adds no data; WrapObject chooses it for objects whose TypeName is "Font", so fonts get
// their own Python class and a repr showing name and size.
struct PyFont : PyObj {};

// What the descriptors need of each member, worked out once.
struct TMemberPy {
  std::string name;
  std::string doc;
  std::string signature;  // for TypeError messages: "AddData(Name: BSTR, ...) -> void"
  // Created once in AddMembers and never released; it is the key in the type's dict, and
  // CanonicalName hands it out as a borrowed reference.
  PyObject* canonical = nullptr;  // the exact spelling as an interned str
  bool releasesGil = false;       // drawing and the exports run without the GIL
};
// Filled by AddMembers during module initialisation; until then every name, doc and signature is
// empty.
std::array<TMemberPy, kMemberCount> gMembers;
// Owns the one reference taken by inc_ref in the module init, so the class outlives the exec scope
// dict.
PyObject* gErrorType = nullptr;  // plotvane.Error
PyTypeObject* gDrawType = nullptr;

// ---------------------------------------------------------------------------------------------
// Values.

bool ToVariant(PyObject* o, pv::TVariant& out) {
  // Tested before PyLong_Check because bool is a subclass of int; otherwise True would become the
  // integer 1.
  if (o == Py_True || o == Py_False) {
    out = pv::TVariant(o == Py_True);
    return true;
  }
  if (PyLong_Check(o)) {
    int overflow = 0;
    // Past the long long range this returns -1 and sets overflow to +1 or -1 instead of raising.
    const long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    // For example, 255 becomes an int32, while 2**31 (0x80000000) misses this test and goes on as
    // the double 2147483648.0.
    if (overflow == 0 && v >= INT32_MIN && v <= INT32_MAX) {
      out = pv::TVariant(static_cast<std::int32_t>(v));
      return true;
    }
    // Wider integers go as doubles: a colour accepts the unsigned range, others overflow.
    const double d = PyLong_AsDouble(o);
    // PyLong_AsDouble raises OverflowError past the double range; that can only happen when
    // overflow is nonzero, so its sign picks +1e300 or -1e300 and the member reports the range
    // error itself.
    if (d == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      out = pv::TVariant(overflow > 0 ? 1e300 : -1e300);
      return true;
    }
    out = pv::TVariant(d);
    return true;
  }
  if (PyFloat_Check(o)) {
    out = pv::TVariant(PyFloat_AS_DOUBLE(o));
    return true;
  }
  // Strings that cannot be encoded make PyUnicode_AsUTF8AndSize fail with an error set, which
  // CallMember keeps rather than replacing it with its own TypeError.
  if (PyUnicode_Check(o)) {
    Py_ssize_t size = 0;
    const char* s = PyUnicode_AsUTF8AndSize(o, &size);
    if (s == nullptr) return false;
    out = pv::TVariant(std::string(s, static_cast<std::size_t>(size)));
    return true;
  }
  // None becomes the empty variant.
  if (o == Py_None) {
    out = pv::TVariant();
    return true;
  }
  // The bytes are copied into a new shared vector, so the variant does not depend on the Python
  // object staying alive.
  if (PyBytes_Check(o)) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(o));
    out = pv::TVariant(pv::TByteArray{
        std::make_shared<const std::vector<std::uint8_t>>(p, p + PyBytes_GET_SIZE(o)), 1});
    return true;
  }
  py::handle h(o);
  // PyFont derives from PyObj, so fonts and pictures both pass back as the automation object they
  // came from.
  if (py::isinstance<PyObj>(h)) {
    out = pv::TVariant(h.cast<PyObj&>().object);
    return true;
  }
  // Paths: SaveToFile("out/pie.png") or SaveToFile(pathlib.Path(...)).
  if (PyObject_HasAttrString(o, "__fspath__")) {
    PyObject* path = PyOS_FSPath(o);
    if (path == nullptr) return false;
    bool ok = false;
    if (PyUnicode_Check(path)) {
      // The recursive call takes the str branch, so a path is sent as UTF-8 text.
      ok = ToVariant(path, out);
    } else if (PyBytes_Check(path)) {
      // A bytes path is passed through as its raw bytes, without decoding.
      out = pv::TVariant(std::string(PyBytes_AS_STRING(path),
                                     static_cast<std::size_t>(PyBytes_GET_SIZE(path))));
      ok = true;
    }
    Py_DECREF(path);
    return ok;
  }
  // Returning false with no error set tells the caller to raise its own TypeError naming the
  // value's type.
  return false;
}

// A null pointer becomes None; py::cast creates a new Python instance that shares the pointer.
py::object WrapObject(const std::shared_ptr<pv::IAutoObject>& object) {
  if (!object) return py::none();
  if (object->TypeName() == "Font") return py::cast(PyFont{{object}});
  return py::cast(PyObj{object});
}

// Returns a new reference, or nullptr with a Python error set.
PyObject* FromVariant(const pv::TVariant& value) {
  return value.Visit([](const auto& v) -> PyObject* {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, std::monostate>) {
      Py_RETURN_NONE;
    } else if constexpr (std::is_same_v<T, bool>) {
      return PyBool_FromLong(v ? 1 : 0);
    } else if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>) {
      return PyLong_FromLong(v);
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
      return PyFloat_FromDouble(static_cast<double>(v));
    } else if constexpr (std::is_same_v<T, std::string>) {
      // With "replace", bytes that are not valid UTF-8 become U+FFFD instead of raising.
      return PyUnicode_DecodeUTF8(v.data(), static_cast<Py_ssize_t>(v.size()), "replace");
    } else if constexpr (std::is_same_v<T, pv::TOleColor>) {
      // Colours come back unsigned, so the system colour 0x80000005 is 2147483653 rather than a
      // negative number; ToVariant accepts that value back through its double path.
      return PyLong_FromUnsignedLong(static_cast<std::uint32_t>(v.Value));
    } else if constexpr (std::is_same_v<T, pv::TByteArray>) {
      const auto bytes = v.Bytes();
      return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<Py_ssize_t>(bytes.size()));
    } else {
      // The remaining alternative is the object pointer; a pybind11 exception must not escape into
      // CPython, so it is turned back into the current Python error.
      try {
        return WrapObject(v).release().ptr();
      } catch (py::error_already_set& e) {
        e.restore();
        return nullptr;
      }
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Errors: a wrong argument count or kind is a TypeError naming the member's signature; any
// other failure is plotvane.Error with the system's message and code.

void RaiseError(const std::string& message, pv::HResult code) {
  // "sk" passes the message as str and the code as unsigned long, so 0x8000FFFF reaches .hresult
  // as 2147549183 rather than as a negative number.
  PyObject* error =
      PyObject_CallFunction(gErrorType, "sk", message.c_str(), static_cast<unsigned long>(
                                                                   static_cast<std::uint32_t>(code)));
  // If the exception cannot be constructed, the error from that attempt stays set and is the one
  // raised.
  if (error == nullptr) return;
  // PyErr_SetObject takes its own reference, which is why the local one is dropped next.
  PyErr_SetObject(gErrorType, error);
  Py_DECREF(error);
}

void RaiseFailure(std::size_t index, pv::HResult code, const pv::TErrorInfo& error) {
  // ArgumentError is zero-based, so 0 is reported as "(argument 1)"; a negative value adds no
  // argument note.
  if (code == pv::kDispE_BadParamCount || code == pv::kDispE_TypeMismatch) {
    std::string message = gMembers[index].signature + ": " + error.Description;
    if (error.ArgumentError >= 0) {
      message += " (argument " + std::to_string(error.ArgumentError + 1) + ")";
    }
    PyErr_SetString(PyExc_TypeError, message.c_str());
    return;
  }
  RaiseError(error.Description, code);
}

// ---------------------------------------------------------------------------------------------
// Calls.

PyDraw* DrawOf(PyObject* self) {
  // Reads pybind11's instance layout directly instead of going through a cast; the value pointer
  // stays null until py::init has constructed the PyDraw, for example when a subclass's __init__
  // never calls the base.
  auto* inst = reinterpret_cast<py::detail::instance*>(self);
  void* value = inst->simple_layout ? inst->simple_value_holder[0]
                                    : py::detail::values_and_holders(inst).begin()->value_ptr();
  if (value == nullptr) {
    PyErr_SetString(PyExc_TypeError, "plotvane.Draw.__init__() was not called");
    return nullptr;
  }
  return static_cast<PyDraw*>(value);
}

// This is the shared path behind every Draw descriptor; it returns a new reference, or nullptr
// with an error set.
PyObject* CallMember(PyObject* self, std::size_t index, PyObject* const* args, Py_ssize_t nargs,
                     pv::InvokeKind kind) {
  PyDraw* d = DrawOf(self);
  if (d == nullptr) return nullptr;
  const pv::TMemberInfo& member = pv::kIPlotvaneMembers[index];
  // Checked before conversion because values has only kMaxArgs slots; the message reuses the
  // automation text for a wrong argument count.
  if (nargs > static_cast<Py_ssize_t>(kMaxArgs)) {
    PyErr_SetString(PyExc_TypeError,
                    (gMembers[index].signature + ": Invalid number of parameters.").c_str());
    return nullptr;
  }
  // Only the first nargs slots are filled; the span passes just those, so the rest stay empty and
  // unseen.
  std::array<pv::TVariant, kMaxArgs> values;
  for (Py_ssize_t i = 0; i < nargs; ++i) {
    if (!ToVariant(args[i], values[static_cast<std::size_t>(i)])) {
      if (!PyErr_Occurred()) {
        PyErr_Format(PyExc_TypeError, "%s: argument %zd of type '%s' has no automation value",
                     gMembers[index].signature.c_str(), i + 1, Py_TYPE(args[i])->tp_name);
      }
      return nullptr;
    }
  }
  const std::span<const pv::TVariant> span(values.data(), static_cast<std::size_t>(nargs));
  pv::TVariant result;
  pv::TErrorInfo error;
  pv::HResult code = pv::kS_OK;
  // The GIL is released before the mutex is taken, and the mutex is released before the GIL is
  // retaken, so no thread ever waits for the mutex while holding the GIL.
  if (gMembers[index].releasesGil) {
    PyThreadState* state = PyEval_SaveThread();
    {
      std::lock_guard lock(d->mutex);
      code = d->draw.Invoke(member.Id, kind, span, result, &error);
    }
    PyEval_RestoreThread(state);
  } else {
    // Another thread may be drawing with this object; wait for it without holding the GIL.
    if (!d->mutex.try_lock()) {
      PyThreadState* state = PyEval_SaveThread();
      d->mutex.lock();
      PyEval_RestoreThread(state);
    }
    // Short members run under both the GIL and the mutex.
    code = d->draw.Invoke(member.Id, kind, span, result, &error);
    d->mutex.unlock();
  }
  // Any code other than S_OK counts as a failure.
  if (code != pv::kS_OK) {
    RaiseFailure(index, code, error);
    return nullptr;
  }
  return FromVariant(result);
}

// A METH_FASTCALL function receives no closure, so the member index is built into one
// instantiation per member.
template <std::size_t I>
PyObject* MethodThunk(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  return CallMember(self, I, args, nargs, pv::InvokeKind::Method);
}

template <std::size_t... I>
constexpr auto MakeThunks(std::index_sequence<I...>) {
  return std::array<_PyCFunctionFast, sizeof...(I)>{&MethodThunk<I>...};
}
// Built for every member, though AddMembers uses only the entries for methods and properties with
// parameters.
constexpr auto kMethodThunks = MakeThunks(std::make_index_sequence<kMemberCount>{});

// The closure is the member index that AddMembers stored in the PyGetSetDef.
PyObject* PropertyGet(PyObject* self, void* closure) {
  return CallMember(self, reinterpret_cast<std::uintptr_t>(closure), nullptr, 0,
                    pv::InvokeKind::PropertyGet);
}

int PropertySet(PyObject* self, PyObject* value, void* closure) {
  const std::size_t index = reinterpret_cast<std::uintptr_t>(closure);
  // A null value means `del draw.Name`; members cannot be deleted.
  if (value == nullptr) {
    PyErr_Format(PyExc_AttributeError, "cannot delete member '%s'", gMembers[index].name.c_str());
    return -1;
  }
  // The new value goes as the single argument of a property put; the None result is discarded.
  PyObject* result = CallMember(self, index, &value, 1, pv::InvokeKind::PropertyPut);
  if (result == nullptr) return -1;
  Py_DECREF(result);
  return 0;
}

// The definitions the descriptors point at live as long as the module.
std::deque<PyMethodDef> gMethodDefs;
// push_back on a deque never moves existing elements, so the pointers handed to PyDescr_New* stay
// valid.
std::deque<PyGetSetDef> gGetSetDefs;

// A name of another spelling: its exact spelling, or nullptr (the AttributeError stands).
PyObject* CanonicalName(PyObject* name) {
  // A name that is not a str returns nullptr without an error, so the original AttributeError is
  // restored.
  if (!PyUnicode_Check(name)) return nullptr;
  Py_ssize_t size = 0;
  const char* s = PyUnicode_AsUTF8AndSize(name, &size);
  if (s == nullptr) return nullptr;
  // For example, "drawgraph" finds DrawGraph and returns its interned name; "DrawGraph" itself
  // returns nullptr, because retrying the same spelling would fail the same way.
  const auto index = pv::FindMemberIndex(std::string_view(s, static_cast<std::size_t>(size)));
  if (!index || gMembers[*index].name == std::string_view(s, static_cast<std::size_t>(size))) {
    return nullptr;
  }
  return gMembers[*index].canonical;
}

// After a lookup failed with AttributeError: the exact spelling to retry with (the error
// cleared), or nullptr with the AttributeError (or a newer error) set.
PyObject* CanonicalAfterMiss(PyObject* name) {
  PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
  // The AttributeError is saved and cleared before CanonicalName calls into the C API, and
  // restored only if there is no other spelling.
  PyErr_Fetch(&type, &value, &traceback);
  PyObject* canonical = CanonicalName(name);
  // If CanonicalName raised an error of its own, that error is kept and the saved AttributeError
  // is dropped.
  if (canonical == nullptr && !PyErr_Occurred()) {
    PyErr_Restore(type, value, traceback);
    return nullptr;
  }
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
  return canonical;
}

PyObject* DrawGetAttr(PyObject* self, PyObject* name) {
  // Exact spellings and any other attributes take the normal path; only an AttributeError leads to
  // the case-insensitive retry, and other errors such as plotvane.Error pass straight through.
  PyObject* result = PyObject_GenericGetAttr(self, name);
  if (result != nullptr || !PyErr_ExceptionMatches(PyExc_AttributeError)) return result;
  PyObject* canonical = CanonicalAfterMiss(name);
  return canonical == nullptr ? nullptr : PyObject_GenericGetAttr(self, canonical);
}

int DrawSetAttr(PyObject* self, PyObject* name, PyObject* value) {
  // For a read-only member spelled exactly, the setter-less descriptor raises AttributeError, and
  // CanonicalAfterMiss restores it unchanged.
  const int result = PyObject_GenericSetAttr(self, name, value);
  if (result == 0 || !PyErr_ExceptionMatches(PyExc_AttributeError)) return result;
  PyObject* canonical = CanonicalAfterMiss(name);
  return canonical == nullptr ? -1 : PyObject_GenericSetAttr(self, canonical, value);
}

// Produces "Draw.Name(P: T, ...) -> T" for methods and properties with parameters, and "Draw.Name:
// T" or "Draw.Name: read-only T" for other properties.
std::string Signature(const pv::TMemberInfo& m) {
  std::string s(m.Name);
  // This uses the same test as AddMembers, so a member written with call syntax is the one exposed
  // as a method.
  const bool call = m.IsMethod() || !m.Params.empty();
  if (call) {
    s += '(';
    for (std::size_t i = 0; i < m.Params.size(); ++i) {
      if (i > 0) s += ", ";
      s += std::string(m.Params[i].Name) + ": " + std::string(pv::IdlTypeName(m.Params[i].Type));
    }
    s += ") -> ";
  } else {
    s += m.ReadOnly() ? ": read-only " : ": ";
  }
  s += pv::IdlTypeName(m.Type);
  return "Draw." + s;
}

// Installs one descriptor per member on the Draw class.
void AddMembers(py::handle cls) {
  // The descriptors go straight into tp_dict of the class pybind11 created; PyType_Modified at the
  // end invalidates CPython's attribute cache for the type.
  auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
  for (std::size_t i = 0; i < kMemberCount; ++i) {
    const pv::TMemberInfo& m = pv::kIPlotvaneMembers[i];
    TMemberPy& info = gMembers[i];
    info.name = std::string(m.Name);
    info.signature = Signature(m);
    // The doc is the signature, then the help after a blank line when there is any.
    info.doc = info.signature + (m.Help.empty() ? "" : "\n\n" + std::string(m.Help));
    info.canonical = PyUnicode_InternFromString(info.name.c_str());
    // The exporting conversions, together with the three named methods, release the GIL in
    // CallMember; every other member keeps it.
    info.releasesGil = m.Conversion == pv::cvImageType || m.Conversion == pv::cvBytes ||
                       m.Conversion == pv::cvHandle || m.Conversion == pv::cvPicture ||
                       m.Name == "DrawGraph" || m.Name == "SaveToFile" ||
                       m.Name == "CopyToClipboard";
    PyObject* descriptor = nullptr;
    if (m.IsMethod() || !m.Params.empty()) {
      // The cast through void(*)() converts the fast-call function type to PyCFunction, and
      // METH_FASTCALL tells CPython the real signature; name and doc point into gMembers, whose
      // strings are not changed afterwards.
      gMethodDefs.push_back(PyMethodDef{info.name.c_str(),
                                        reinterpret_cast<PyCFunction>(
                                            reinterpret_cast<void (*)()>(kMethodThunks[i])),
                                        METH_FASTCALL, info.doc.c_str()});
      descriptor = PyDescr_NewMethod(type, &gMethodDefs.back());
    } else {
      // A read-only property gets no setter, so assigning to it raises AttributeError.
      gGetSetDefs.push_back(PyGetSetDef{info.name.c_str(), &PropertyGet,
                                        m.ReadOnly() ? nullptr : &PropertySet, info.doc.c_str(),
                                        reinterpret_cast<void*>(static_cast<std::uintptr_t>(i))});
      descriptor = PyDescr_NewGetSet(type, &gGetSetDefs.back());
    }
    // error_already_set makes module import fail with the pending Python error.
    if (descriptor == nullptr) throw py::error_already_set();
    const int rc = PyDict_SetItem(type->tp_dict, info.canonical, descriptor);
    Py_DECREF(descriptor);
    if (rc != 0) throw py::error_already_set();
  }
  // The hooks are replaced after pybind11 set its own, adding the fallback that ignores case.
  type->tp_getattro = &DrawGetAttr;
  type->tp_setattro = &DrawSetAttr;
  PyType_Modified(type);
}

// ---------------------------------------------------------------------------------------------
// Fonts and pictures: a handful of properties each, reached by name.

py::object ObjectGet(PyObj& self, const std::string& name) {
  // Reached through __getattr__, which Python calls only after normal lookup fails, so every name
  // that is not a class attribute goes to the automation object.
  pv::DispId id = 0;
  // An unknown name becomes AttributeError, so hasattr and getattr with a default behave normally.
  if (self.object->GetIDOfName(name, id) != pv::kS_OK) {
    throw py::attribute_error("'" + std::string(self.object->TypeName()) +
                              "' object has no attribute '" + name + "'");
  }
  pv::TVariant result;
  pv::TErrorInfo error;
  const pv::HResult code = self.object->Invoke(id, pv::InvokeKind::PropertyGet, {}, result, &error);
  if (code != pv::kS_OK) {
    // RaiseError sets plotvane.Error, and error_already_set lets pybind11 pass it on unchanged.
    RaiseError(error.Description, code);
    throw py::error_already_set();
  }
  PyObject* out = FromVariant(result);
  if (out == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(out);
}

// Bound as __setattr__, so every assignment on an Object or Font goes to the automation object,
// with none stored on the Python instance.
void ObjectSet(PyObj& self, const std::string& name, py::handle value) {
  pv::DispId id = 0;
  if (self.object->GetIDOfName(name, id) != pv::kS_OK) {
    throw py::attribute_error("'" + std::string(self.object->TypeName()) +
                              "' object has no attribute '" + name + "'");
  }
  pv::TVariant v;
  // false with no error set means the type has no conversion, which gets its own TypeError.
  if (!ToVariant(value.ptr(), v)) {
    if (PyErr_Occurred()) throw py::error_already_set();
    throw py::type_error(std::string(self.object->TypeName()) + "." + name +
                         ": a value of type '" + Py_TYPE(value.ptr())->tp_name +
                         "' has no automation value");
  }
  pv::TVariant result;
  pv::TErrorInfo error;
  const pv::TVariant args[] = {v};
  const pv::HResult code = self.object->Invoke(id, pv::InvokeKind::PropertyPut, args, result, &error);
  // Wrong kind or count becomes TypeError, as in RaiseFailure, but without a signature.
  if (code == pv::kDispE_TypeMismatch || code == pv::kDispE_BadParamCount) {
    throw py::type_error(std::string(self.object->TypeName()) + "." + name + ": " +
                         error.Description);
  }
  if (code != pv::kS_OK) {
    RaiseError(error.Description, code);
    throw py::error_already_set();
  }
}

py::object ReprPng(py::handle self) {
  // The static local is initialised once, on the first repr.
  static const std::size_t binData = *pv::FindMemberIndex("BinData");
  py::int_ png(3);  // vgitPNG
  PyObject* args[] = {png.ptr()};
  // Going through CallMember shares the Draw lock and the GIL release used by BinData.
  PyObject* result = CallMember(self.ptr(), binData, args, 1, pv::InvokeKind::Method);
  if (result == nullptr) {
    // Only plotvane.Error, such as a chart with no data yet, becomes None; IPython then falls back
    // to other representations, while TypeError and other errors propagate.
    if (PyErr_ExceptionMatches(gErrorType)) {
      PyErr_Clear();
      return py::none();
    }
    throw py::error_already_set();
  }
  return py::reinterpret_steal<py::object>(result);
}

}  // namespace

PYBIND11_MODULE(_plotvane, m) {
  m.doc() = "Plotvane charts: the Draw object, late-bound through the automation member table.";
  m.attr("__version__") = PV_PACKAGE_VERSION;

  py::dict scope;
  scope["__name__"] = "plotvane";
  // The class is defined in Python so it is an ordinary RuntimeError subclass; hresult defaults to
  // 0x8000FFFF when none is given.
  py::exec(R"(
class Error(RuntimeError):
    """A failed call: the system's message and the automation code (.hresult)."""
    def __init__(self, message, hresult=0x8000FFFF):
        super().__init__(message)
        self.hresult = hresult
)",
           scope);
  py::object error = scope["Error"];
  error.attr("__module__") = "plotvane";
  // The extra reference belongs to gErrorType, which RaiseError and ReprPng use after this scope
  // ends.
  gErrorType = error.inc_ref().ptr();
  m.attr("Error") = error;

  py::class_<PyObj>(m, "Object", "A late-bound object a member returns; names ignore case.")
      .def("__getattr__", &ObjectGet)
      .def("__setattr__", &ObjectSet)
      .def("__repr__", [](PyObj& self) {
        return "<plotvane." + std::string(self.object->TypeName()) + ">";
      });
  py::class_<PyFont, PyObj>(m, "Font", "A live view of one of the chart's fonts.")
      .def("__repr__", [](PyFont& self) {
        // Name and Size are read live through ObjectGet, so the repr raises if either read fails.
        return "<plotvane.Font " + py::str(ObjectGet(self, "Name")).cast<std::string>() + " " +
               py::str(ObjectGet(self, "Size")).cast<std::string>() + ">";
      });

  py::class_<PyDraw> draw(m, "Draw",
                          "Plotvane.Draw: a chart, late-bound through its member table. "
                          "Member names ignore case.");
  // py::init<> constructs the PyDraw that DrawOf requires.
  draw.def(py::init<>());
  draw.def("_repr_png_", &ReprPng, "The chart as PNG bytes (Jupyter shows it).");
  // PyDict_SetItem replaces existing entries, so a member named like an earlier def would take its
  // place in the class.
  AddMembers(draw);
  gDrawType = reinterpret_cast<PyTypeObject*>(draw.ptr());

  m.def(
      "members",
      [] {
        py::list out;
        for (std::size_t i = 0; i < kMemberCount; ++i) {
          const pv::TMemberInfo& mi = pv::kIPlotvaneMembers[i];
          // IsMethod is false for properties with parameters, so BinData is listed as "property"
          // even though its signature shows call syntax.
          out.append(py::make_tuple(gMembers[i].name,
                                    mi.IsMethod() ? "method" : "property",
                                    gMembers[i].signature, std::string(mi.Help)));
        }
        return out;
      },
      "(name, kind, signature, help) of every member of Draw.");
  m.def(
      "_enums",
      [] {
        py::list out;
        // Each enumeration becomes (name, help, [(value name, value)]), in the order TypeLibEnums
        // gives them.
        for (const pv::TEnumInfo& e : pv::TypeLibEnums()) {
          py::list values;
          for (const pv::TEnumValue& v : e.Values) {
            values.append(py::make_tuple(std::string(v.Name), v.Value));
          }
          out.append(py::make_tuple(std::string(e.Name), std::string(e.Help), values));
        }
        return out;
      },
      "The type library's enumerations: (name, help, [(value name, value)]).");
}
