#pragma once

#include <stdexcept>
#include <string>

// Every failure the user may see is an AppError carrying the text to show.
// The application's default error handler shows what() in a message box.
class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string& text) : std::runtime_error(text) {}
};

// A text that is not a number where a number is needed ("'abc' is not a valid integer value").
class ConversionError : public AppError {
public:
    using AppError::AppError;
};

// Division by zero and invalid floating-point operations of the sizing arithmetic.
class MathError : public AppError {
public:
    using AppError::AppError;
};

// Anything the database engine or the data layer refuses.
class DatabaseError : public AppError {
public:
    using AppError::AppError;
};
