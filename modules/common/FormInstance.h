#pragma once
// A form's program-wide instance pointer, named after the form, set while the form lives.

namespace modules {

// Keeps a form's global instance pointer on the form while it lives.
template <typename T>
class InstanceOf {
public:
    InstanceOf(T*& global, T* self) : global_(global), self_(self) { global_ = self; }
    ~InstanceOf()
    {
        if (global_ == self_)
            global_ = nullptr;
    }
    InstanceOf(const InstanceOf&) = delete;
    InstanceOf& operator=(const InstanceOf&) = delete;

private:
    T*& global_;
    T* self_;
};

} // namespace modules
