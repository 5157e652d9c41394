#include "mailer.h"

TmMailer::TmMailer(QObject *parent) : QObject(parent) {}
TmMailer::~TmMailer() = default;
