#include "app/SystemErrorText.h"

#include <cerrno>

std::string SystemErrorText(int error) {
    switch (error) {
        case ENOENT:
            return "文件或文件夹不存在";
        case ENOTDIR:
            return "路径中有一部分不是文件夹";
        case EISDIR:
            return "这是一个文件夹，不是文件";
        case EACCES:
        case EPERM:
            return "没有权限";
        case EROFS:
            return "文件系统是只读的";
        case ENOSPC:
            return "磁盘已满";
        case EDQUOT:
            return "超出了磁盘配额";
        case EEXIST:
            return "文件已经存在";
        case ENAMETOOLONG:
            return "路径太长";
        case ELOOP:
            return "符号链接太多";
        case EFBIG:
            return "文件太大";
        case EIO:
            return "读写设备出错";
        case EBUSY:
        case ETXTBSY:
            return "文件正被占用";
        case EMFILE:
        case ENFILE:
            return "打开的文件太多";
        case ENOMEM:
            return "内存不足";
        case EXDEV:
            return "不在同一个文件系统上";
        case EINVAL:
            return "参数无效";
        case EOVERFLOW:
            return "数值超出了范围";
        case ENOTEMPTY:
            return "文件夹不是空的";
        case EINTR:
            return "操作被信号中断";
        case EAGAIN:
            return "资源暂时不可用，请稍后再试";
        case ENODEV:
        case ENXIO:
            return "设备不存在";
        default:
            return "系统错误 " + std::to_string(error);
    }
}

std::string SystemErrorText(const std::error_code& error) {
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return SystemErrorText(error.value());
    return error.message();
}
