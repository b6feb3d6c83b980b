\name{brenvik_available}
\alias{brenvik_available}
\title{Is the native engine there?}
\description{
Tells whether the engine libraries and the preparation and simulation tools
can be found: in the build named by \code{options(brenvik.build = )}, else in
the one named by the environment variable \code{BRENVIK_BUILD}, else in the
copy made when the package was installed (from \code{BRENVIK_BUILD} or the
project's \code{build} directory beside the package source).
}
\usage{brenvik_available()}
\value{\code{TRUE} or \code{FALSE}.}
\examples{
brenvik_available()
}
